#pragma once
// The login form's csrf token, bound to the desks of one database: a random
// nonce, the time it was made and an HMAC-SHA-256 of both under a key only
// the desks know (kept in the database, made once), written "NONCE.MS.MAC"
// in base64url and digits, fit for a cookie and a hidden field as it is.
// The form's field must equal the form's cookie, and the token must be one a
// desk on this database made within the hour: a pair a client made up
// (cookie X, field X) is refused.

#include <QByteArray>
#include <functional>
#include <optional>

#include "auth/random_source.h"

namespace pralix::desk {

inline constexpr qint64 kFormTokenLifetimeMs = 60 * 60 * 1000;
// A token from a desk whose clock runs this much ahead of this one's still counts.
inline constexpr qint64 kFormTokenClockSkewMs = 5 * 60 * 1000;

QByteArray FormToken(const QByteArray& key, const QByteArray& nonce, qint64 issuedMs);
// True for a token FormToken made with this key between the lifetime ago
// and the clock skew ahead of nowMs; false for anything else.
bool FormTokenValid(const QByteArray& key, const QByteArray& token, qint64 nowMs);

class LoginFormTokens {
 public:
  using KeySource = std::function<QByteArray()>;  // may throw StoreFailure
  using Clock = std::function<qint64()>;

  // The key is asked for once, on first use, then kept.
  LoginFormTokens(KeySource key, RandomSource& random, Clock now);

  // Throws StoreFailure while the key cannot be had.
  QByteArray issue();
  bool valid(const QByteArray& token);

 private:
  const QByteArray& key();

  KeySource keySource_;
  RandomSource& random_;
  Clock now_;
  std::optional<QByteArray> key_;
};

}  // namespace pralix::desk
