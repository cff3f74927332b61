/*
 * Implements time-based codes on top of HOTP. Secrets are written and read as base32, the moment
 * is cut into 30-second steps by floor division, and each step's HMAC-SHA1 is truncated to digits.
 * A typed code is matched against the steps within drift of now, skipping those already taken.
 * TotpUri builds the otpauth address an authenticator app scans. No function here reads the clock.
 */
#include "auth/totp.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUrl>

#include "auth/secret_text.h"

namespace pralix::desk {
namespace {

constexpr char kBase32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

int Base32Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= '2' && c <= '7') return c - '2' + 26;
  return -1;
}

// Rounds toward minus infinity. For a = -1 and b = 30000, a/b is 0 and the remainder is -1 with
// signs differing, so the result is -1: one millisecond before 1970 is step -1.
qint64 FloorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

QByteArray Percent(const QString& text) { return QUrl::toPercentEncoding(text); }

}  // namespace

QByteArray Base32(const QByteArray& bytes) {
  QByteArray text;
  quint32 buffer = 0;
  int bits = 0;
  for (const char byte : bytes) {
    // Older bits sit above the unread ones. Only the low bits are ever masked out, so bits shifted
    // off the top do not matter.
    buffer = (buffer << 8) | quint8(byte);
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      text += kBase32Alphabet[(buffer >> bits) & 31];
    }
  }
  // The last group is padded with zero bits. One byte 0xFF gives 11111 ('7'), then 111 shifted to
  // 11100 ('4'): "74".
  if (bits > 0) text += kBase32Alphabet[(buffer << (5 - bits)) & 31];
  return text;
}

std::optional<QByteArray> FromBase32(const QByteArray& text) {
  QByteArray bytes;
  quint32 buffer = 0;
  int bits = 0;
  int symbols = 0;
  for (const char c : text) {
    // Spaces and '=' are skipped wherever they stand, not only at the end.
    if (c == ' ' || c == '=') continue;
    const int value = Base32Value(c);
    if (value < 0) return std::nullopt;
    ++symbols;
    buffer = (buffer << 5) | quint32(value);
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      bytes += char((buffer >> bits) & 0xff);
    }
  }
  // 1, 3 or 6 symbols past a whole group, or bits left set, are no bytes'.
  const int tail = symbols % 8;
  // A tail of 2, 4, 5 or 7 symbols holds 1, 2, 3 or 4 bytes; 1, 3 or 6 symbols fit no whole byte
  // count.
  if (tail == 1 || tail == 3 || tail == 6) return std::nullopt;
  // The leftover bits must be the zero padding Base32 writes. "74" leaves 00 and decodes to 0xFF;
  // "77" leaves 11 and is refused.
  if ((buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
  return bytes;
}

QByteArray NewTotpSecret(RandomSource& random) { return Base32(random.bytes(kTotpSecretBytes)); }

qint64 TotpStep(qint64 nowMs) { return FloorDiv(nowMs, kTotpStepMs); }

QByteArray HotpCode(const QByteArray& key, qint64 counter, int digits) {
  QByteArray message(8, '\0');
  for (int i = 7; i >= 0; --i) {
    // The counter is written as 8 bytes, most significant first.
    message[i] = char(counter & 0xff);
    counter >>= 8;
  }
  const QByteArray mac = QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1);
  // RFC 4226's dynamic truncation: 31 bits from the offset the last nibble names.
  const int offset = mac.at(mac.size() - 1) & 0x0f;
  const quint32 binary = (quint32(quint8(mac[offset]) & 0x7f) << 24) | (quint32(quint8(mac[offset + 1])) << 16) |
                         (quint32(quint8(mac[offset + 2])) << 8) | quint32(quint8(mac[offset + 3]));
  quint64 modulus = 1;
  // For 6 digits the modulus is 1,000,000.
  for (int i = 0; i < digits; ++i) modulus *= 10;
  return QByteArray::number(binary % modulus).rightJustified(digits, '0');
}

std::optional<QByteArray> TypedTotpCode(const QString& typed) {
  QByteArray code;
  for (const QChar c : typed) {
    if (c == QLatin1Char(' ')) continue;
    // Any other character, tabs included, refuses the whole code.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    code += char(c.unicode());
  }
  if (code.size() != kTotpDigits) return std::nullopt;
  return code;
}

std::optional<qint64> MatchingTotpStep(const QByteArray& base32Secret, const QString& typed, qint64 nowMs,
                                       std::optional<qint64> lastTakenStep) {
  const std::optional<QByteArray> code = TypedTotpCode(typed);
  const std::optional<QByteArray> key = FromBase32(base32Secret);
  // An empty key is refused even though it decodes, as from an empty secret text.
  if (!code || !key || key->isEmpty()) return std::nullopt;
  const qint64 now = TotpStep(nowMs);
  for (qint64 step = now - kTotpDriftSteps; step <= now + kTotpDriftSteps; ++step) {
    // A step at or before the last taken one is skipped. A code cannot be taken twice within its
    // step, nor an older step's code once a newer one is taken.
    if (lastTakenStep && step <= *lastTakenStep) continue;
    // The comparison runs in constant time.
    if (ConstantTimeEquals(HotpCode(*key, step), *code)) return step;
  }
  return std::nullopt;
}

QString TotpUri(const QString& account, const QByteArray& base32Secret) {
  const QByteArray issuer = Percent(QString::fromLatin1(kTotpIssuer));
  // The issuer appears percent-encoded twice: as the label prefix and as the issuer parameter. The
  // period is kTotpStepMs in seconds, 30.
  return QString::fromLatin1("otpauth://totp/" + issuer + ':' + Percent(account) + "?secret=" + base32Secret +
                             "&issuer=" + issuer + "&algorithm=SHA1&digits=" + QByteArray::number(kTotpDigits) +
                             "&period=" + QByteArray::number(kTotpStepMs / 1000));
}

}  // namespace pralix::desk
