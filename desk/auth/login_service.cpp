/*
 * Carries out a login in two calls around the slow password check: admit reserves the attempt in
 * the database's counts or refuses it, and names the hash to check; conclude turns a match into a
 * session. Both change the counts through the store's changeLoginCounts, whose callback returns
 * the new counts, or nothing to leave them as they are.
 */
#include "auth/login_service.h"

#include "auth/account_rules.h"

namespace pralix::desk {
namespace {

// The name a count is kept under: no user's name is longer than
// kMaxNameLength, so a longer one typed into the form counts under its
// start, and the database's key stays short.
QString CountedName(const QString& user) { return user.left(kMaxNameLength + 1); }

}  // namespace

LoginService::LoginService(AccountStore& store, Sessions& sessions, Clock now, ThrottleRule rule,
                           QByteArray standInHash)
    : store_(store), sessions_(sessions), now_(std::move(now)), rule_(rule), standInHash_(std::move(standInHash)) {}

LoginService::Admission LoginService::admit(const QString& user, const QString& clientAddress) {
  const qint64 now = now_();
  qint64 waitMs = 0;
  // A refused attempt returns nullopt, so the store keeps its counts and the attempt stays
  // uncounted; waitMs carries the answer out of the callback.
  store_.changeLoginCounts(CountedName(user), clientAddress, now - rule_.forgetAfterMs,
                           [&](const LoginCounts& counts) -> std::optional<LoginCounts> {
                             const ThrottleAnswer answer = ReserveAttempt(counts, now, rule_);
                             waitMs = answer.waitMs;
                             if (waitMs > 0) return std::nullopt;
                             return answer.counts;
                           });
  Admission admission;
  if (waitMs > 0) {
    admission.waitMs = waitMs;
    return admission;
  }
  // The hash is looked up only once the attempt is admitted, so a refused attempt never reaches
  // the account.
  const std::optional<QByteArray> hash = store_.passwordHashOf(user);
  admission.userKnown = hash.has_value();
  admission.hashToCheck = hash.value_or(standInHash_);
  return admission;
}

std::optional<Sessions::Started> LoginService::conclude(const QString& user, const QString& clientAddress,
                                                        bool userKnown, bool passwordMatched) {
  if (!userKnown || !passwordMatched) return std::nullopt;
  store_.changeLoginCounts(CountedName(user), clientAddress, now_() - rule_.forgetAfterMs,
                           [](const LoginCounts& counts) { return std::optional<LoginCounts>(AfterSuccess(counts)); });
  return sessions_.start(user);
}

QByteArray LoginService::formKey(RandomSource& random) {
  return store_.sharedSecret(QStringLiteral("login form"), NewSecret(random), now_());
}

}  // namespace pralix::desk
