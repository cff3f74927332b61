#pragma once
// What /users, /account and a one-time link do, apart from HTTP.  Every
// action is checked against the actor's scope before anything changes,
// whatever form it came from: one the role does not allow changes nothing
// and leaves an entry "refused" saying what was tried.  One that is done
// is stored together with its audit entry.  Passwords are hashed here, on
// the calling thread (one Argon2id hash or check, tens of milliseconds, for
// an action a person takes now and then).

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "auth/audit_trail.h"
#include "auth/password_hasher.h"
#include "auth/random_source.h"
#include "store/people_store.h"

namespace pralix::desk {

enum class PeopleStatus {
  Done,
  Invalid,        // a value of the form will not do; problem says why
  NameTaken,
  NoSuchDealer,
  NotFound,       // an admin named no such person or token
  Refused,        // the actor's role does not allow it (or, below an admin, no such person: the same answer)
  OwnAccount,     // /users does not disable, remove, reset or demote the one using it: /account is theirs
  WrongPassword,  // the current password on /account
  LinkUnknown,
  LinkUsed,
  LinkExpired,
  HashFailed,     // the password hash could not be made (no memory)
};

struct PeopleOutcome {
  PeopleStatus status = PeopleStatus::Done;
  QString problem;    // with Invalid: why, as the rules word it
  QByteArray secret;  // with Done: a new one-time link's token or a new API token, to be shown once
  QString name;       // the person or token concerned (a link's owner)
};

// What /users shows its viewer.
struct PeopleView {
  std::vector<PersonEntry> people;
  std::vector<ManagedToken> tokens;
  std::vector<DealerName> dealers;  // what the viewer may give: every dealer for an admin, its own for a dealer's admin
};

class PeopleManagement {
 public:
  PeopleManagement(PeopleStore& store, AuditTrail& audit, PasswordHasher& hasher, RandomSource& random);

  // Nothing for a technician (a refusal is written).
  std::optional<PeopleView> view(const Actor& actor);

  // roleText: "admin", "dealer-admin" or "technician"; dealer: a code, or
  // empty (for a dealer's admin: its own).
  PeopleOutcome addPerson(const Actor& actor, const QString& name, const QString& roleText, const QString& dealer);
  PeopleOutcome setDisabled(const Actor& actor, const QString& name, bool disabled);
  PeopleOutcome changeRole(const Actor& actor, const QString& name, const QString& roleText);
  PeopleOutcome removePerson(const Actor& actor, const QString& name);
  PeopleOutcome resetPassword(const Actor& actor, const QString& name);
  PeopleOutcome addToken(const Actor& actor, const QString& name, const QString& dealer);
  PeopleOutcome removeToken(const Actor& actor, const QString& name);

  // The actor's own password; every session of theirs but sessionIdHash ends.
  PeopleOutcome changeOwnPassword(const Actor& actor, const QByteArray& currentPassword, const QString& newPassword,
                                  const QByteArray& sessionIdHash);

  // What a one-time link is now (its owner in name), before its form is shown.
  PeopleOutcome checkLink(const QByteArray& token);
  // Sets the link owner's password, once.  address: the client's.
  PeopleOutcome setPasswordByLink(const QByteArray& token, const QString& password, const QString& address);

 private:
  PeopleOutcome refuse(const Actor& actor, const char* action, const QString& what);
  // The person when the actor may manage them; otherwise the outcome
  // (refused and written, or not found) in refusal.
  std::optional<PersonEntry> managedPerson(const Actor& actor, const QString& name, const char* action,
                                           PeopleOutcome& refusal);
  std::optional<QByteArray> hash(const QByteArray& password);

  PeopleStore& store_;
  AuditTrail& audit_;
  PasswordHasher& hasher_;
  RandomSource& random_;
};

}  // namespace pralix::desk
