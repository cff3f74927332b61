/*
 * Carries out the people page's changes for an Actor: each action checks the actor's scope,
 * validates the input, then makes one store call that takes the audit entry along with the change.
 * Refusals go to the audit trail through refuse, and below an admin a person or token out of reach
 * gets the same answer as one that is not there. New people and password resets get a hash no
 * password matches and a one-time link whose token is returned once in outcome.secret; API tokens
 * are likewise returned once and stored only as their SHA-256.
 */
#include "auth/people_management.h"

#include <stdexcept>

#include "auth/account_rules.h"
#include "auth/api_tokens.h"
#include "auth/one_time_links.h"
#include "auth/secret_text.h"
#include "records/people_permissions.h"
#include "store/audit_actions.h"

namespace pralix::desk {
namespace {

// Every outcome starts here: a status and the name it is about, with the other fields left at
// their defaults.
PeopleOutcome With(PeopleStatus status, const QString& name = QString()) {
  PeopleOutcome outcome;
  outcome.status = status;
  outcome.name = name;
  return outcome;
}

PeopleOutcome InvalidBecause(const QString& problem) {
  PeopleOutcome outcome = With(PeopleStatus::Invalid);
  outcome.problem = problem;
  return outcome;
}

PeopleStatus StatusOf(AddOutcome added) {
  switch (added) {
    case AddOutcome::Added: return PeopleStatus::Done;
    case AddOutcome::NameTaken: return PeopleStatus::NameTaken;
    case AddOutcome::NoSuchDealer: return PeopleStatus::NoSuchDealer;
  }
  // Reached only for a value outside the three cases.
  return PeopleStatus::Invalid;
}

// "ana (technician, SRV-1)", "marko (admin)": a person as the log names them.
QString Described(const QString& name, Role role, const QString& dealer) {
  return dealer.isEmpty() ? QStringLiteral("%1 (%2)").arg(name, RoleName(role))
                          : QStringLiteral("%1 (%2, %3)").arg(name, RoleName(role), dealer);
}

QString DescribedToken(const QString& name, const QString& dealer) {
  // A token with no dealer is an admin's: "ci (admin's)" against "ci (SRV-1)".
  return dealer.isEmpty() ? QStringLiteral("%1 (admin's)").arg(name) : QStringLiteral("%1 (%2)").arg(name, dealer);
}

// A dealer's admin acts within its own dealer: a dealer left empty is its own.
QString DealerFor(const Actor& actor, const QString& dealer) {
  // Only a DealerAdmin's empty dealer is filled in; anyone else's empty dealer stays empty.
  return dealer.isEmpty() && actor.scope.role == Role::DealerAdmin ? actor.scope.dealer : dealer;
}

}  // namespace

PeopleManagement::PeopleManagement(PeopleStore& store, AuditTrail& audit, PasswordHasher& hasher, RandomSource& random)
    : store_(store), audit_(audit), hasher_(hasher), random_(random) {}

PeopleOutcome PeopleManagement::refuse(const Actor& actor, const char* action, const QString& what) {
  // Every refusal is written to the audit trail as the action and what it was aimed at, for
  // example "view /users".
  audit_.refused(actor, QString::fromLatin1(action) + QLatin1Char(' ') + what);
  return With(PeopleStatus::Refused, what);
}

std::optional<QByteArray> PeopleManagement::hash(const QByteArray& password) {
  try {
    // A hasher that throws becomes nullopt, which the callers answer with HashFailed instead of
    // letting the exception out.
    return hasher_.hash(password);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

std::optional<PeopleView> PeopleManagement::view(const Actor& actor) {
  if (!actor.scope.mayManagePeople()) {
    refuse(actor, "view", QStringLiteral("/users"));
    return std::nullopt;
  }
  // An actor who sees every printer gets everyone, with no filter; anyone else gets only their own
  // dealer's people, tokens and dealer entry.
  const std::optional<QString> only = actor.scope.seesEveryPrinter() ? std::nullopt : std::optional(actor.scope.dealer);
  PeopleView view{store_.people(only), store_.tokens(only), {}};
  for (const DealerName& dealer : store_.dealers())
    if (!only || dealer.code == *only) view.dealers.push_back(dealer);
  return view;
}

std::optional<PersonEntry> PeopleManagement::managedPerson(const Actor& actor, const QString& name, const char* action,
                                                           PeopleOutcome& refusal) {
  const std::optional<PersonEntry> person = store_.person(name);
  // A person who is found and within the actor's reach comes back, unless it is the actor: for
  // those who call this, one's own account is refused with OwnAccount.
  if (person && MayManagePerson(actor.scope, person->role, person->dealer)) {
    if (person->name != actor.name) return person;
    refusal = With(PeopleStatus::OwnAccount, name);
    return std::nullopt;
  }
  // Below an admin, someone who is not the actor's to manage and someone
  // who is not there get the same answer: the page tells nothing of other
  // dealers' people.
  if (!person && actor.scope.role == Role::Admin) refusal = With(PeopleStatus::NotFound, name);
  else refusal = refuse(actor, action, person ? Described(person->name, person->role, person->dealer) : name);
  return std::nullopt;
}

PeopleOutcome PeopleManagement::addPerson(const Actor& actor, const QString& name, const QString& roleText,
                                          const QString& dealerText) {
  const std::optional<Role> role = ParseRole(roleText);
  // The role is read first because the permission check needs it.
  if (!role) return InvalidBecause(QStringLiteral("no role \"%1\"").arg(roleText));
  const QString dealer = DealerFor(actor, dealerText);
  // Permission is checked before the name and role are validated, so an actor without it is
  // refused and audited whatever they typed.
  if (!MayGive(actor.scope, *role, dealer)) return refuse(actor, audit::kUserAdded, Described(name, *role, dealer));
  if (const QString problem = NameProblem(name); !problem.isEmpty()) return InvalidBecause(problem);
  if (const QString problem = RoleDealerProblem(*role, dealer); !problem.isEmpty()) return InvalidBecause(problem);
  // The new person's hash is of a secret thrown away, so no password signs them in until they set
  // one through the link.
  const std::optional<QByteArray> unusable = hash(NewSecret(random_));
  if (!unusable) return With(PeopleStatus::HashFailed, name);
  const IssuedLink link = IssueOneTimeLink(random_, audit_.now());
  // The person's creation time is the link's, both taken from audit_.now().
  const PersonEntry person{name, *role, dealer, false, link.stored.createdMs};
  PeopleOutcome outcome = With(StatusOf(store_.addPerson(
      person, *unusable, link.stored, audit_.entry(actor, dealer, audit::kUserAdded, Described(name, *role, dealer)))),
      name);
  // The token leaves only with Done; a taken name or an unknown dealer returns no link.
  if (outcome.status == PeopleStatus::Done) outcome.secret = link.token;
  return outcome;
}

PeopleOutcome PeopleManagement::setDisabled(const Actor& actor, const QString& name, bool disabled) {
  // One path serves both directions; only the audit action differs.
  const char* action = disabled ? audit::kUserDisabled : audit::kUserEnabled;
  PeopleOutcome refusal;
  const std::optional<PersonEntry> person = managedPerson(actor, name, action, refusal);
  if (!person) return refusal;
  const bool done = store_.setDisabled(
      name, disabled, audit_.entry(actor, person->dealer, action, Described(name, person->role, person->dealer)));
  return With(done ? PeopleStatus::Done : PeopleStatus::NotFound, name);
}

PeopleOutcome PeopleManagement::changeRole(const Actor& actor, const QString& name, const QString& roleText) {
  const std::optional<Role> role = ParseRole(roleText);
  if (!role) return InvalidBecause(QStringLiteral("no role \"%1\"").arg(roleText));
  PeopleOutcome refusal;
  const std::optional<PersonEntry> person = managedPerson(actor, name, audit::kRoleChanged, refusal);
  if (!person) return refusal;
  // Built before the checks so the refusal and the change log the same text, for example "ana
  // (technician, SRV-1): technician -> admin".
  const QString change = QStringLiteral("%1: %2 -> %3").arg(Described(name, person->role, person->dealer),
                                                            RoleName(person->role), RoleName(*role));
  // The actor must be allowed to give the new role as well as to manage the person as they are
  // now.
  if (!MayGive(actor.scope, *role, person->dealer)) return refuse(actor, audit::kRoleChanged, change);
  if (const QString problem = RoleDealerProblem(*role, person->dealer); !problem.isEmpty()) return InvalidBecause(problem);
  // Asking for the role the person already has is Done, with no write and no audit entry.
  if (*role == person->role) return With(PeopleStatus::Done, name);
  const bool done = store_.setRole(name, *role, audit_.entry(actor, person->dealer, audit::kRoleChanged, change));
  return With(done ? PeopleStatus::Done : PeopleStatus::NotFound, name);
}

PeopleOutcome PeopleManagement::removePerson(const Actor& actor, const QString& name) {
  PeopleOutcome refusal;
  const std::optional<PersonEntry> person = managedPerson(actor, name, audit::kUserRemoved, refusal);
  if (!person) return refusal;
  const bool done = store_.removePerson(
      name, audit_.entry(actor, person->dealer, audit::kUserRemoved, Described(name, person->role, person->dealer)));
  return With(done ? PeopleStatus::Done : PeopleStatus::NotFound, name);
}

PeopleOutcome PeopleManagement::resetPassword(const Actor& actor, const QString& name) {
  PeopleOutcome refusal;
  const std::optional<PersonEntry> person = managedPerson(actor, name, audit::kPasswordReset, refusal);
  if (!person) return refusal;
  // Like addPerson, a hash of a thrown-away secret goes to the store together with the new link.
  const std::optional<QByteArray> unusable = hash(NewSecret(random_));
  if (!unusable) return With(PeopleStatus::HashFailed, name);
  const IssuedLink link = IssueOneTimeLink(random_, audit_.now());
  const bool done =
      store_.resetPassword(name, *unusable, link.stored,
                           audit_.entry(actor, person->dealer, audit::kPasswordReset,
                                        Described(name, person->role, person->dealer)));
  PeopleOutcome outcome = With(done ? PeopleStatus::Done : PeopleStatus::NotFound, name);
  // The link's token is handed out only when the store made the reset.
  if (done) outcome.secret = link.token;
  return outcome;
}

PeopleOutcome PeopleManagement::addToken(const Actor& actor, const QString& name, const QString& dealerText) {
  const QString dealer = DealerFor(actor, dealerText);
  // Permission is checked before the name, as in addPerson; an empty dealer skips the dealer-code
  // check below.
  if (!MayManageToken(actor.scope, dealer)) return refuse(actor, audit::kTokenAdded, DescribedToken(name, dealer));
  if (const QString problem = NameProblem(name); !problem.isEmpty()) return InvalidBecause(problem);
  if (!dealer.isEmpty() && !IsDealerCode(dealer)) return InvalidBecause(QStringLiteral("\"%1\" is not a dealer's code").arg(dealer));
  // Only the token's SHA-256 hex reaches the store; the token itself is returned once, on Done.
  const QByteArray token = NewApiToken(random_);
  PeopleOutcome outcome =
      With(StatusOf(store_.addToken(name, dealer, Sha256Hex(token), audit_.now(),
                                    audit_.entry(actor, dealer, audit::kTokenAdded, DescribedToken(name, dealer)))),
           name);
  if (outcome.status == PeopleStatus::Done) outcome.secret = token;
  return outcome;
}

PeopleOutcome PeopleManagement::removeToken(const Actor& actor, const QString& name) {
  const std::optional<ManagedToken> token = store_.token(name);
  // This keeps the same rule as managedPerson: only an admin is told that the token is not there.
  if (!token && actor.scope.role == Role::Admin) return With(PeopleStatus::NotFound, name);
  if (!token || !MayManageToken(actor.scope, token->dealer))
    return refuse(actor, audit::kTokenRemoved, token ? DescribedToken(name, token->dealer) : name);
  const bool done = store_.removeToken(
      name, audit_.entry(actor, token->dealer, audit::kTokenRemoved, DescribedToken(name, token->dealer)));
  return With(done ? PeopleStatus::Done : PeopleStatus::NotFound, name);
}

PeopleOutcome PeopleManagement::changeOwnPassword(const Actor& actor, const QByteArray& currentPassword,
                                                  const QString& newPassword, const QByteArray& sessionIdHash) {
  // The new password's rules are checked before the current one is verified, so a password the
  // rules refuse costs no hash check.
  if (const QString problem = PasswordProblem(newPassword); !problem.isEmpty()) return InvalidBecause(problem);
  const std::optional<QByteArray> current = store_.passwordHash(actor.name);
  if (!current) return With(PeopleStatus::NotFound, actor.name);
  // A wrong current password goes into the audit trail as a failed change before WrongPassword is
  // returned.
  if (!hasher_.verify(*current, currentPassword)) {
    audit_.write(audit_.entry(actor, actor.scope.dealer, audit::kPasswordChangeFailed, actor.name));
    return With(PeopleStatus::WrongPassword, actor.name);
  }
  const std::optional<QByteArray> hashed = hash(newPassword.toUtf8());
  if (!hashed) return With(PeopleStatus::HashFailed, actor.name);
  const bool done = store_.changePassword(actor.name, *hashed, sessionIdHash,
                                          audit_.entry(actor, actor.scope.dealer, audit::kPasswordChanged, actor.name));
  return With(done ? PeopleStatus::Done : PeopleStatus::NotFound, actor.name);
}

PeopleOutcome PeopleManagement::checkLink(const QByteArray& token) {
  // A token of the wrong shape is LinkUnknown without a database lookup; a well-shaped one is
  // looked up by its SHA-256.
  if (!IsOneTimeLinkToken(token)) return With(PeopleStatus::LinkUnknown);
  const std::optional<OneTimeLinkEntry> link = store_.link(Sha256Hex(token));
  if (!link) return With(PeopleStatus::LinkUnknown);
  switch (StateOf(*link, audit_.now())) {
    // Every known link carries its user's name, whatever its state.
    case LinkState::Usable: return With(PeopleStatus::Done, link->user);
    case LinkState::Used: return With(PeopleStatus::LinkUsed, link->user);
    case LinkState::Expired: return With(PeopleStatus::LinkExpired, link->user);
  }
  return With(PeopleStatus::LinkUnknown);
}

PeopleOutcome PeopleManagement::setPasswordByLink(const QByteArray& token, const QString& password,
                                                  const QString& address) {
  const PeopleOutcome state = checkLink(token);
  // An unknown link is returned without an audit entry, since there is no owner to write it under.
  if (state.status == PeopleStatus::LinkUnknown) return state;
  const std::optional<PersonEntry> person = store_.person(state.name);
  const QString dealer = person ? person->dealer : QString();
  // The entries are written as the link's owner; when the person is not found, the scope is
  // AccessScope::admin() and the dealer is empty.
  const Actor owner{state.name, person ? AccessScope::ofDealer(person->role, dealer) : AccessScope::admin(), address};
  // Used and expired links are refused with an audit entry that says which of the two it was.
  if (state.status != PeopleStatus::Done) {
    audit_.write(audit_.entry(owner, dealer, audit::kRefused,
                              state.status == PeopleStatus::LinkUsed ? QStringLiteral("password-set: link already used")
                                                                     : QStringLiteral("password-set: link expired")));
    return state;
  }
  if (const QString problem = PasswordProblem(password); !problem.isEmpty()) {
    PeopleOutcome invalid = InvalidBecause(problem);
    // An invalid password keeps the link owner's name in the outcome, which InvalidBecause leaves
    // empty.
    invalid.name = state.name;
    return invalid;
  }
  const std::optional<QByteArray> hashed = hash(password.toUtf8());
  if (!hashed) return With(PeopleStatus::HashFailed, state.name);
  // The link is taken in the same statement that checks it: of two uses at
  // once, the second finds it used.
  const std::optional<QString> setFor = store_.useLink(Sha256Hex(token), *hashed, audit_.now(),
                                                       audit_.entry(owner, dealer, audit::kPasswordSet, state.name));
  // A nullopt from useLink is answered as LinkUsed.
  return With(setFor ? PeopleStatus::Done : PeopleStatus::LinkUsed, state.name);
}

}  // namespace pralix::desk
