#pragma once
// The rules of a login, apart from HTTP and from where the slow password
// hash runs: first admit() counts the attempt for the account at the client
// address and for the address (login_throttle.h), or refuses it unheard,
// and says which hash to check the password against; once the password was
// checked, conclude() starts the session or leaves the counts as they are.
// An unknown user is checked against a stand-in hash, so the answer and its
// time are the same as for a wrong password.  The counts are the database's,
// so every desk on it agrees.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "auth/login_throttle.h"
#include "auth/random_source.h"
#include "auth/sessions.h"
#include "store/account_store.h"

namespace pralix::desk {

class LoginService {
 public:
  using Clock = std::function<qint64()>;

  // standInHash: a hash of a password no one knows, checked for unknown users.
  LoginService(AccountStore& store, Sessions& sessions, Clock now, ThrottleRule rule, QByteArray standInHash);

  struct Admission {
    std::optional<qint64> waitMs;  // set: refused unheard, try again after this
    QByteArray hashToCheck;
    bool userKnown = false;
  };
  // Throws StoreFailure.
  Admission admit(const QString& user, const QString& clientAddress);
  // The new session when the password matched a known user (the account's
  // count at the address starts again); otherwise nothing: the attempt was
  // counted when it was admitted.  Throws StoreFailure.
  std::optional<Sessions::Started> conclude(const QString& user, const QString& clientAddress, bool userKnown,
                                            bool passwordMatched);

  // The key the login form's tokens are signed with: the database's, made
  // from random by the first desk that asks.  Throws StoreFailure.
  QByteArray formKey(RandomSource& random);
  const Clock& clock() const { return now_; }

 private:
  AccountStore& store_;
  Sessions& sessions_;
  Clock now_;
  ThrottleRule rule_;
  QByteArray standInHash_;
};

}  // namespace pralix::desk
