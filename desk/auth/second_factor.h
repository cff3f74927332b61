#pragma once
// A person's second factor as the sign-in, /account and the command line
// use it: whether they have one, whether a code they typed is right and
// new, and its set-up, which stores a secret only once a first code from it
// confirmed it.  The codes' rules are totp.h's; the signed tickets and
// offers second_factor_tokens.h's, under a key the desks share (kept in the
// database, made once).  Every method throws StoreFailure.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "auth/random_source.h"
#include "store/account_store.h"

namespace pralix::desk {

enum class CodeCheck {
  Taken,       // right, and now spent
  Wrong,       // no code of the steps around now
  UsedBefore,  // the code of a step already taken: a replay, or the same code typed twice
};

// What /account offers to set up: shown as the otpauth URI and its QR code,
// sent back with the first code.
struct SetUpOffer {
  QByteArray secret;  // base32
  qint64 issuedMs = 0;
  QByteArray mac;
  QString uri;
};

enum class SetUpOutcome { Done, OfferExpired, WrongCode, AlreadyOn, NoSuchUser };

class SecondFactor {
 public:
  using Clock = std::function<qint64()>;
  SecondFactor(AccountStore& store, RandomSource& random, Clock now);

  std::optional<TotpEntry> of(const QString& user);
  CodeCheck check(const QString& user, const QString& typed);

  // The half-signed-in ticket for a user whose password was right.
  QByteArray ticketFor(const QString& user, const TotpEntry& factor);
  // The user a ticket stands for, while it does.
  std::optional<QString> ticketUser(const QByteArray& ticket);
  QByteArray codeFormToken(const QByteArray& ticket);

  SetUpOffer offer(const QString& user);
  // note: the audit entry stored with the new factor.
  SetUpOutcome confirm(const QString& user, const QByteArray& secret, qint64 issuedMs, const QByteArray& mac,
                       const QString& typed, const AuditEntry& note);
  // False when the user had none.
  bool remove(const QString& user, const AuditEntry& note) { return store_.removeTotp(user, note); }

 private:
  const QByteArray& key();

  AccountStore& store_;
  RandomSource& random_;
  Clock now_;
  std::optional<QByteArray> key_;
};

}  // namespace pralix::desk
