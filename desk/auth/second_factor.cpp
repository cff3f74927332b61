#include "auth/second_factor.h"

#include "auth/second_factor_tokens.h"
#include "auth/totp.h"

namespace pralix::desk {

SecondFactor::SecondFactor(AccountStore& store, RandomSource& random, Clock now)
    : store_(store), random_(random), now_(std::move(now)) {}

const QByteArray& SecondFactor::key() {
  if (!key_) key_ = store_.sharedSecret(QStringLiteral("second factor"), NewSecret(random_), now_());
  return *key_;
}

std::optional<TotpEntry> SecondFactor::of(const QString& user) { return store_.totpOf(user); }

CodeCheck SecondFactor::check(const QString& user, const QString& typed) {
  const std::optional<TotpEntry> factor = store_.totpOf(user);
  if (!factor) return CodeCheck::Wrong;
  const qint64 now = now_();
  if (const std::optional<qint64> step = MatchingTotpStep(factor->secret, typed, now, factor->lastStep)) {
    // Another desk may have taken the same code meanwhile: the store's
    // condition decides which of the two did.
    return store_.takeTotpStep(user, factor->secret, *step) ? CodeCheck::Taken : CodeCheck::UsedBefore;
  }
  return MatchingTotpStep(factor->secret, typed, now, std::nullopt) ? CodeCheck::UsedBefore : CodeCheck::Wrong;
}

QByteArray SecondFactor::ticketFor(const QString& user, const TotpEntry& factor) {
  return SignInTicket(key(), user, now_(), factor);
}

std::optional<QString> SecondFactor::ticketUser(const QByteArray& ticket) {
  const std::optional<QString> user = SignInTicketUser(ticket);
  if (!user) return std::nullopt;
  const std::optional<TotpEntry> factor = store_.totpOf(*user);
  if (!factor || !SignInTicketValid(key(), ticket, now_(), *factor)) return std::nullopt;
  return user;
}

QByteArray SecondFactor::codeFormToken(const QByteArray& ticket) { return CodeFormToken(key(), ticket); }

SetUpOffer SecondFactor::offer(const QString& user) {
  SetUpOffer offer;
  offer.secret = NewTotpSecret(random_);
  offer.issuedMs = now_();
  offer.mac = SetUpOfferMac(key(), user, offer.secret, offer.issuedMs);
  offer.uri = TotpUri(user, offer.secret);
  return offer;
}

SetUpOutcome SecondFactor::confirm(const QString& user, const QByteArray& secret, qint64 issuedMs,
                                   const QByteArray& mac, const QString& typed, const AuditEntry& note) {
  const qint64 now = now_();
  if (!SetUpOfferValid(key(), user, secret, issuedMs, mac, now)) return SetUpOutcome::OfferExpired;
  // A factor that is on is removed first, with the password: a session
  // left open somewhere must not replace it.
  if (store_.totpOf(user)) return SetUpOutcome::AlreadyOn;
  const std::optional<qint64> step = MatchingTotpStep(secret, typed, now, std::nullopt);
  if (!step) return SetUpOutcome::WrongCode;
  // The confirming code is spent: it does not sign in afterwards.
  return store_.setTotp(user, secret, *step, note) ? SetUpOutcome::Done : SetUpOutcome::NoSuchUser;
}

}  // namespace pralix::desk
