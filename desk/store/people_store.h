#pragma once
// The people and tokens as the pages manage them: who they are, their role
// and dealer, whether they may sign in, and the one-time links with which a
// person sets their own password.  A link is kept only as the hex of its
// SHA-256, like a session id.  Every method throws StoreFailure when the
// database failed.  Every change is one transaction with its audit entry
// (note), so the log holds exactly the changes made: when a change does not
// happen (false, nothing, not Added), neither does its entry.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "records/access_scope.h"
#include "store/audit_log.h"

namespace pralix::desk {

struct PersonEntry {
  QString name;
  Role role = Role::Admin;
  QString dealer;  // empty for the maker's own (admins)
  bool disabled = false;
  qint64 createdMs = 0;
};

struct ManagedToken {
  QString name;
  QString dealer;  // empty: an admin's token
  qint64 createdMs = 0;
  std::optional<qint64> lastUsedMs;
};

struct DealerName {
  QString code;
  QString name;
};

struct OneTimeLinkEntry {
  QString user;
  qint64 createdMs = 0;
  qint64 expiresMs = 0;
  std::optional<qint64> usedMs;
};

// A link to be kept: the hash of its secret and its time.
struct NewLink {
  QByteArray tokenHash;
  qint64 createdMs = 0;
  qint64 expiresMs = 0;
};

enum class AddOutcome { Added, NameTaken, NoSuchDealer };

class PeopleStore {
 public:
  virtual ~PeopleStore() = default;

  // By name; with dealer, that dealer's people only.
  virtual std::vector<PersonEntry> people(const std::optional<QString>& dealer) = 0;
  virtual std::optional<PersonEntry> person(const QString& name) = 0;
  virtual std::optional<QByteArray> passwordHash(const QString& name) = 0;
  // The person with a password no one knows (unusableHash) and their first
  // link, together.
  virtual AddOutcome addPerson(const PersonEntry& person, const QByteArray& unusableHash, const NewLink& link,
                               const AuditEntry& note) = 0;
  // Disabling ends the person's sessions in the same transaction.  False
  // when there is no such person.
  virtual bool setDisabled(const QString& name, bool disabled, const AuditEntry& note) = 0;
  virtual bool setRole(const QString& name, Role role, const AuditEntry& note) = 0;
  // With their sessions and links.
  virtual bool removePerson(const QString& name, const AuditEntry& note) = 0;
  // A password reset: the password becomes unusableHash, the person's
  // sessions end, their earlier links go, and link is theirs.  False when
  // there is no such person.
  virtual bool resetPassword(const QString& name, const QByteArray& unusableHash, const NewLink& link,
                             const AuditEntry& note) = 0;
  // The person's own change: the new hash, and every session of theirs but
  // keepSessionHash (the one they changed it in) ends.
  virtual bool changePassword(const QString& name, const QByteArray& passwordHash, const QByteArray& keepSessionHash,
                              const AuditEntry& note) = 0;

  virtual std::optional<OneTimeLinkEntry> link(const QByteArray& tokenHash) = 0;
  // Marks the link used and sets the person's password, ending their
  // sessions, if and only if the link is still unused and unexpired at
  // nowMs (two uses at once: one wins).  The person's name, or nothing.
  virtual std::optional<QString> useLink(const QByteArray& tokenHash, const QByteArray& passwordHash, qint64 nowMs,
                                         const AuditEntry& note) = 0;

  // By name; with dealer, that dealer's tokens only.
  virtual std::vector<ManagedToken> tokens(const std::optional<QString>& dealer) = 0;
  virtual std::optional<ManagedToken> token(const QString& name) = 0;
  virtual AddOutcome addToken(const QString& name, const QString& dealer, const QByteArray& tokenHash, qint64 nowMs,
                              const AuditEntry& note) = 0;
  virtual bool removeToken(const QString& name, const AuditEntry& note) = 0;

  // Every dealer, by code: what a person or token may be given.
  virtual std::vector<DealerName> dealers() = 0;
};

}  // namespace pralix::desk
