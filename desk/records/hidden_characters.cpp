/*
 * Finds and marks hidden characters one UTF-16 unit at a time: FirstHiddenCharacter stops at the
 * first, and ShowHiddenCharacters writes each as its code between angle brackets.
 */
#include "records/hidden_characters.h"

namespace pralix::desk {

bool IsHiddenCharacter(QChar c) {
  const char16_t u = c.unicode();
  return u < 0x20 || (u >= 0x7F && u <= 0x9F)  // C0, DEL, C1
         || (u >= 0x200B && u <= 0x200F)        // zero-width space, joiners, LRM, RLM
         || (u >= 0x202A && u <= 0x202E)        // embeddings and overrides
         || (u >= 0x2066 && u <= 0x2069)        // isolates
         || u == 0xFEFF;                        // zero-width no-break space (BOM)
}

std::optional<HiddenCharacter> FirstHiddenCharacter(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i)
    if (IsHiddenCharacter(text.at(i))) return HiddenCharacter{text.at(i), i};
  return std::nullopt;
}

QString CodeOf(QChar c) {
  // Zero-padded to four hex digits and upper-cased: a tab becomes "U+0009".
  return QStringLiteral("U+%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
}

QString ShowHiddenCharacters(const QString& text, bool keepLineBreaks) {
  // A text with none comes back as it is, with no copy built.
  if (!FirstHiddenCharacter(text)) return text;
  QString shown;
  shown.reserve(text.size() + 16);
  for (const QChar c : text) {
    const bool lineBreak = c == u'\r' || c == u'\n';
    // CR and LF are kept only with keepLineBreaks; every other hidden character becomes its
    // bracketed code.
    if (IsHiddenCharacter(c) && !(keepLineBreaks && lineBreak))
      shown += QChar(0x27E8) + CodeOf(c) + QChar(0x27E9);
    else
      shown += c;
  }
  return shown;
}

}  // namespace pralix::desk
