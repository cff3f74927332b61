#pragma once
// Characters that change how text looks without being seen: the controls
// (C0, DEL, C1), the zero-width ones and the bidirectional marks, embeddings,
// overrides and isolates.  A PIB "123<U+202E>987" shows as "123789".  The
// tool reads its values as Windows-1251 text, which has none of them, so a
// value holding one was damaged or forged: the serial and the PIB refuse it
// at ingest, and every other value shows it as its code, "⟨U+202E⟩".

#include <QChar>
#include <QString>
#include <optional>

namespace pralix::desk {

bool IsHiddenCharacter(QChar c);

// The first hidden character of text and where it is (in UTF-16 units).
struct HiddenCharacter {
  QChar character;
  qsizetype position = 0;
};
std::optional<HiddenCharacter> FirstHiddenCharacter(const QString& text);

// "U+202E": the code as the answers and the pages name it.
QString CodeOf(QChar c);

// Every hidden character as "⟨U+XXXX⟩"; with keepLineBreaks, CR and LF stay
// as they are (a receipt header's lines in a spreadsheet cell).
QString ShowHiddenCharacters(const QString& text, bool keepLineBreaks = false);

}  // namespace pralix::desk
