#include "auth/login_form_tokens.h"

#include <QList>

#include "auth/secret_text.h"
#include "auth/sodium.h"

namespace pralix::desk {
namespace {

constexpr int kNonceBytes = 18;  // 24 characters of base64url

// What the MAC covers, named so that no other use of the key can make one.
QByteArray Signed(const QByteArray& nonce, const QByteArray& issued) {
  return "pralix-desk login form\n" + nonce + '.' + issued;
}

}  // namespace

QByteArray FormToken(const QByteArray& key, const QByteArray& nonce, qint64 issuedMs) {
  const QByteArray nonceText = Base64Url(nonce);
  const QByteArray issued = QByteArray::number(issuedMs);
  return nonceText + '.' + issued + '.' + Base64Url(HmacSha256(key, Signed(nonceText, issued)));
}

bool FormTokenValid(const QByteArray& key, const QByteArray& token, qint64 nowMs) {
  const QList<QByteArray> parts = token.split('.');
  if (parts.size() != 3 || parts[0].isEmpty()) return false;
  bool number = false;
  const qint64 issuedMs = parts[1].toLongLong(&number);
  // Only the digits FormToken writes: no sign, no spaces, no leading zero.
  if (!number || QByteArray::number(issuedMs) != parts[1]) return false;
  if (issuedMs > nowMs + kFormTokenClockSkewMs || nowMs - issuedMs > kFormTokenLifetimeMs) return false;
  return ConstantTimeEquals(Base64Url(HmacSha256(key, Signed(parts[0], parts[1]))), parts[2]);
}

LoginFormTokens::LoginFormTokens(KeySource key, RandomSource& random, Clock now)
    : keySource_(std::move(key)), random_(random), now_(std::move(now)) {}

const QByteArray& LoginFormTokens::key() {
  if (!key_) key_ = keySource_();
  return *key_;
}

QByteArray LoginFormTokens::issue() { return FormToken(key(), random_.bytes(kNonceBytes), now_()); }

bool LoginFormTokens::valid(const QByteArray& token) { return FormTokenValid(key(), token, now_()); }

}  // namespace pralix::desk
