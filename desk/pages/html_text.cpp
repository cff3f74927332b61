/*
 * Turns outside text into HTML or URL pieces and formats counts: Html() escapes one character at a
 * time, UrlPart() uses QUrl's percent-encoding, Bilingual() escapes both labels around a fixed
 * English span, and GroupedNumber() splits digits into threes.
 */
#include "pages/html_text.h"

#include <QUrl>

#include "records/hidden_characters.h"

namespace pralix::desk {

QString Html(const QString& value) {
  QString html;
  html.reserve(value.size() + 16);
  for (const QChar c : value) {
    switch (c.unicode()) {
      case '&': html += QStringLiteral("&amp;"); break;
      case '<': html += QStringLiteral("&lt;"); break;
      case '>': html += QStringLiteral("&gt;"); break;
      case '"': html += QStringLiteral("&quot;"); break;
      case '\'': html += QStringLiteral("&#39;"); break;
      default:
        // A hidden character becomes its CodeOf text between the brackets U+27E8 and U+27E9, so it
        // stays visible instead of acting on the text.
        if (IsHiddenCharacter(c))
          html += QChar(0x27E8) + CodeOf(c) + QChar(0x27E9);
        else
          html += c;
    }
  }
  return html;
}

QString UrlPart(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QString Bilingual(const QString& serbian, const QString& english) {
  return Html(serbian) + QStringLiteral(" / <span lang=\"en\">") + Html(english) + QStringLiteral("</span>");
}

QString GroupedNumber(qint64 number) {
  const QString digits = QString::number(number < 0 ? -number : number);
  QString grouped;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A space goes before each digit whose remaining digit count, itself included, is a multiple
    // of three: 1234567 has 7 digits, so spaces go before the 2nd and the 5th, giving "1 234 567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += QChar(0x202F);
    grouped += digits.at(i);
  }
  // The sign is added after grouping, so no space can follow it.
  return number < 0 ? QLatin1Char('-') + grouped : grouped;
}

}  // namespace pralix::desk
