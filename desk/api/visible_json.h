#pragma once
// The API's JSON keeps every value exactly as the till sent it, so that a
// program reading it gets what is stored: a PIB with U+202E still holds
// U+202E.  But the raw character would turn text around wherever the JSON
// itself is shown (a browser's view of the answer, a terminal, a log), so
// each control, zero-width or bidirectional character goes out as its
// escape, "\u202e": the same string to a JSON reader, visible to a person.

#include <QByteArray>

namespace pralix::desk {

// json: UTF-8 JSON text.  Those characters can only stand inside its
// strings, where an escape means the same; the line breaks and spaces
// between its tokens are left alone.
QByteArray EscapeHiddenCharacters(const QByteArray& json);

}  // namespace pralix::desk
