#include "api/visible_json.h"

#include <QString>

#include "records/hidden_characters.h"

namespace pralix::desk {

QByteArray EscapeHiddenCharacters(const QByteArray& json) {
  const QString text = QString::fromUtf8(json);
  QString escaped;
  escaped.reserve(text.size());
  bool changed = false;
  for (const QChar c : text) {
    // Below U+0020 the JSON writer has escaped every one inside a string
    // already; outside one it is the layout's own line break or indent.
    if (c.unicode() >= 0x20 && IsHiddenCharacter(c)) {
      escaped += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
      changed = true;
    } else {
      escaped += c;
    }
  }
  return changed ? escaped.toUtf8() : json;
}

}  // namespace pralix::desk
