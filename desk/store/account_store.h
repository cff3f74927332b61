#pragma once
// The desk's accounts in the database: users, their sessions, the counts of
// sign-in attempts, the desks' shared secrets and the read-only API tokens.  Secrets never reach it in the clear: the
// password as an Argon2id hash, session ids and tokens as the hex of their
// SHA-256.  Every method throws StoreFailure when the database failed.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "records/access_scope.h"
#include "store/audit_log.h"
#include "store/desk_store.h"
#include "store/login_counts.h"

namespace pralix::desk {

struct UserEntry {
  QString name;
  qint64 createdMs = 0;
  AccessScope scope;  // the role, and the dealer of a dealer's role
  bool disabled = false;
  bool totp = false;  // a second factor is set up
};

enum class UserAdding { Added, NameTaken, NoSuchDealer };

struct SessionEntry {
  QString user;
  QByteArray csrfToken;
  qint64 createdMs = 0;
  qint64 lastUsedMs = 0;
  AccessScope scope;  // the user's role and dealer as they stand now
};

struct TokenEntry {
  QString name;
  qint64 createdMs = 0;
  std::optional<qint64> lastUsedMs;
  // A dealer's token sees what its technicians see; one without a dealer
  // is the maker's, an admin's.
  AccessScope scope;
};

// A person's second factor: the secret of their authenticator app and the
// newest 30-second step whose code was taken.
struct TotpEntry {
  QByteArray secret;  // base32, as it is: the desk computes the codes from it
  std::optional<qint64> lastStep;
};

class AccountStore {
 public:
  virtual ~AccountStore() = default;

  // False when the name is taken.
  virtual bool addUser(const QString& name, const QByteArray& passwordHash, qint64 nowMs) = 0;
  // A user with the role and dealer of scope, and note, in one transaction.
  virtual UserAdding addUserWithRole(const QString& name, const QByteArray& passwordHash, const AccessScope& scope,
                                     qint64 nowMs, const AuditEntry& note) = 0;
  // Ends the user's sessions with it; false when there is no such user.
  virtual bool removeUser(const QString& name) = 0;
  // By name.
  virtual std::vector<UserEntry> users() = 0;
  // Nothing for a disabled user, as for an unknown one.
  virtual std::optional<QByteArray> passwordHashOf(const QString& name) = 0;

  // The user must exist.
  virtual void addSession(const QByteArray& idHash, const QString& user, const QByteArray& csrfToken, qint64 nowMs) = 0;
  // Nothing for a session of a disabled user.
  virtual std::optional<SessionEntry> session(const QByteArray& idHash) = 0;
  virtual void touchSession(const QByteArray& idHash, qint64 nowMs) = 0;
  virtual void removeSession(const QByteArray& idHash) = 0;
  // Sessions created before createdBefore or unused since usedBefore.
  virtual void removeSessionsBefore(qint64 createdBefore, qint64 usedBefore) = 0;

  // What the counts of account at clientAddress become: given the counts as
  // stored (zero where there are none), the new ones, or nothing to leave
  // them as they are.
  using LoginCountsChange = std::function<std::optional<LoginCounts>(const LoginCounts&)>;
  // Reads and writes the counts in one write transaction that the desks on
  // the database take one at a time, so that an attempt one desk counts is
  // in the counts the next desk reads.  Counts last moved before
  // forgetBefore go first.
  virtual void changeLoginCounts(const QString& account, const QString& clientAddress, qint64 forgetBefore,
                                 const LoginCountsChange& change) = 0;

  // The secret kept under name; the first desk to ask stores candidate, and
  // every desk on the database gets that one from then on.
  virtual QByteArray sharedSecret(const QString& name, const QByteArray& candidate, qint64 nowMs) = 0;

  // False when the name is taken.
  virtual bool addToken(const QString& name, const QByteArray& tokenHash, qint64 nowMs) = 0;
  virtual bool removeToken(const QString& name) = 0;
  // By name.
  virtual std::vector<TokenEntry> tokens() = 0;
  virtual std::optional<TokenEntry> tokenByHash(const QByteArray& tokenHash) = 0;
  virtual void touchToken(const QString& name, qint64 nowMs) = 0;

  // The user's second factor; nothing when they have none (or there is no
  // such user).
  virtual std::optional<TotpEntry> totpOf(const QString& name) = 0;
  // Sets or replaces the user's second factor, with its audit entry in the
  // same transaction, kept under the user's dealer whatever note's says;
  // takenStep: the step of the code that confirmed it, taken already.
  // False (and no entry) when there is no such user.
  virtual bool setTotp(const QString& name, const QByteArray& secret, std::optional<qint64> takenStep,
                       const AuditEntry& note) = 0;
  // The same; false (and no entry) when the user had none.
  virtual bool removeTotp(const QString& name, const AuditEntry& note) = 0;
  // Takes the step of a code that matched secret, in one statement, when the
  // user's second factor is still that secret and the step is newer than the
  // last one taken: of two desks given the same code, one takes it.
  virtual bool takeTotpStep(const QString& name, const QByteArray& secret, qint64 step) = 0;
};

}  // namespace pralix::desk
