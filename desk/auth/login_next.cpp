/*
 * Turns the next of a login into Location values: SafeLocalPath keeps only a path on this desk,
 * NextLocation percent-encodes what a header may not hold, and LoginLocation wraps a target as the
 * form's next; each falls back to a short answer rather than go past kMaxNextBytes.
 */
#include "auth/login_next.h"

#include "http/page_handler.h"

namespace pralix::desk {
namespace {

// Kept as they are in a Location: the characters of a path and a query
// (RFC 3986's unreserved, sub-delims, ':', '@', '/' and '?').
bool KeptInLocation(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         QByteArrayView("-._~!$&'()*+,;=:@/?").contains(c);
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

QString SafeLocalPath(const QString& next) {
  if (!next.startsWith(QLatin1Char('/')) || next.size() > kMaxNextBytes) return QStringLiteral("/");
  if (next.startsWith(QStringLiteral("//")) || next.startsWith(QStringLiteral("/\\"))) return QStringLiteral("/");
  for (const QChar c : next)
    if (c.unicode() < 0x21 || c.unicode() == 0x7f || c == u'\\') return QStringLiteral("/");
  return next;
}

QByteArray NextLocation(const QString& next) {
  const QByteArray bytes = SafeLocalPath(next).toUtf8();
  QByteArray location;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // A '%' stays only when two hex digits follow it: "/a%41" keeps it as it is, while "/50%"
    // becomes "/50%25".
    const bool escape = c == '%' && i + 2 < bytes.size() && IsHexDigit(bytes[i + 1]) && IsHexDigit(bytes[i + 2]);
    if (KeptInLocation(c) || escape) {
      location += c;
    } else {
      // A byte of UTF-8 is negative as a char, but toHex still writes its two digits, so "/ä"
      // becomes "/%C3%A4".
      location += '%' + QByteArray(1, c).toHex().toUpper();
    }
  }
  // Checked again after encoding, because each escaped byte takes three and SafeLocalPath counted
  // UTF-16 units, not bytes.
  return location.size() > kMaxNextBytes ? QByteArray("/") : location;
}

QByteArray LoginLocation(const QByteArray& target) {
  // toPercentEncoding escapes '/', '?' and '=' as well, so "/p?x=1" gives "next=%2Fp%3Fx%3D1".
  const QByteArray location = QByteArray(kLoginPath) + "?next=" + target.toPercentEncoding();
  return location.size() > kMaxNextBytes ? QByteArray(kLoginPath) : location;
}

}  // namespace pralix::desk
