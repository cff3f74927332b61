#pragma once
// Time-based one-time codes as phone authenticator apps make them: an
// HMAC-SHA1 of the 30-second step counted since 1970, cut to 6 digits.  A
// code of the step before or after the present one still counts, for a
// phone whose clock is a little off; a code is taken once only, so a code
// of a step not newer than the last one taken is refused.  The secret is 20
// random bytes, shown and kept as base32 without padding.  Pure: the time
// comes in.

#include <QByteArray>
#include <QString>
#include <optional>

#include "auth/random_source.h"

namespace pralix::desk {

inline constexpr int kTotpDigits = 6;
inline constexpr qint64 kTotpStepMs = 30 * 1000;
inline constexpr int kTotpDriftSteps = 1;
inline constexpr int kTotpSecretBytes = 20;
inline constexpr char kTotpIssuer[] = "Pralix Desk";

// Base32 of RFC 4648 (A-Z, 2-7), without '=' padding.
QByteArray Base32(const QByteArray& bytes);
// The bytes of a base32 text; upper or lower case, spaces and '=' padding
// ignored; nothing for any other character or for bits left over that a
// base32 writer would never leave.
std::optional<QByteArray> FromBase32(const QByteArray& text);

// A new secret of kTotpSecretBytes random bytes, in base32.
QByteArray NewTotpSecret(RandomSource& random);

// The 30-second step the moment falls in (floor, also before 1970).
qint64 TotpStep(qint64 nowMs);
// The HOTP code of the counter: digits decimal digits, leading zeros kept.
QByteArray HotpCode(const QByteArray& key, qint64 counter, int digits = kTotpDigits);

// The code as typed, without the spaces an app shows in its middle
// ("123 456"); nothing unless that leaves exactly kTotpDigits digits.
std::optional<QByteArray> TypedTotpCode(const QString& typed);

// The step whose code was typed, when it is the step of nowMs or one on
// either side and newer than lastTakenStep; nothing otherwise (a wrong code,
// a bad secret, a code of a step taken before).
std::optional<qint64> MatchingTotpStep(const QByteArray& base32Secret, const QString& typed, qint64 nowMs,
                                       std::optional<qint64> lastTakenStep);

// otpauth://totp/Pralix%20Desk:NAME?secret=...&issuer=Pralix%20Desk&algorithm=SHA1&digits=6&period=30
// with the name percent-encoded as UTF-8.
QString TotpUri(const QString& account, const QByteArray& base32Secret);

}  // namespace pralix::desk
