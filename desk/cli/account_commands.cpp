// "user" and "token": the people who sign in and the API's tokens.  Exit
// status 0 done; 1 refused (a name taken or unknown, a password too short,
// an unknown dealer) or the database failed; 2 a usage error.  Every
// change leaves an audit entry by "cli".

#include <QDateTime>
#include <stdexcept>

#include "auth/account_rules.h"
#include "auth/api_tokens.h"
#include "auth/password_hasher.h"
#include "auth/random_source.h"
#include "auth/secret_text.h"
#include "auth/sodium.h"
#include "cli/account_listing.h"
#include "cli/command_database.h"
#include "cli/desk_commands.h"
#include "cli/password_input.h"
#include "cli/totp_commands.h"
#include "dealers/dealer_input.h"
#include "store/audit_actions.h"
#include "store/migrated_connection.h"
#include "store/open_account_store.h"
#include "store/sql_people_store.h"

namespace pralix::desk {
namespace {

// The wall clock in milliseconds; every stamp in these commands is taken from it.
qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

const QString kRole = QStringLiteral("--role");
const QString kDealer = QStringLiteral("--dealer");
const QString kJsonFlag = QStringLiteral("--json");
const QString kTotp = QStringLiteral("--totp");

// Each note carries the moment it is made and "cli" in its second field. The field after the
// action stays empty.
AuditEntry CliNote(const char* action, const QString& dealer, const QString& detail) {
  return AuditEntry{NowMs(), QStringLiteral("cli"), dealer, QString::fromLatin1(action), QString(), detail};
}

// "ana (technician, ACME)", "boss (admin)": as the pages write it.
QString DescribedUser(const QString& name, Role role, const QString& dealer) {
  return dealer.isEmpty() ? QStringLiteral("%1 (%2)").arg(name, RoleName(role))
                          : QStringLiteral("%1 (%2, %3)").arg(name, RoleName(role), dealer);
}

// A token without a dealer reads, for example, "feed (admin's)".
QString DescribedToken(const QString& name, const QString& dealer) {
  return dealer.isEmpty() ? QStringLiteral("%1 (admin's)").arg(name) : QStringLiteral("%1 (%2)").arg(name, dealer);
}

// The database for the call, or the exit status: a bad name is refused
// before the database is touched.
std::optional<DatabaseUrl> AccountDatabase(const CommandCall& call, Opening opening, int& status) {
  // Only the first positional argument is checked. Commands without NAME, such as the lists, go
  // straight to the database.
  if (!call.arguments.positional.isEmpty()) {
    const QString problem = NameProblem(call.arguments.positional.first());
    if (!problem.isEmpty()) {
      status = Refuse(call.console, problem);
      return std::nullopt;
    }
  }
  // When it yields nothing, CommandDatabase has already set status.
  return CommandDatabase(call, opening, status);
}

// Runs action on the account store; a failing database is one line.
int WithAccounts(const CommandCall& call, Opening opening, const std::function<int(AccountStore&)>& action) {
  int status = 0;
  const std::optional<DatabaseUrl> url = AccountDatabase(call, opening, status);
  if (!url) return status;
  try {
    // The store is opened with the current time and closed when the unique_ptr leaves scope,
    // whether action returns or throws.
    const std::unique_ptr<AccountStore> store = OpenAccountStore(*url, NowMs());
    return action(*store);
  } catch (const StoreFailure& failure) {
    // A StoreFailure from opening or from action becomes one refused line and Refuse's status.
    // Other exceptions are not caught here.
    return Refuse(call.console, failure.message());
  }
}

// The same on the people store, which changes a person or token together
// with its audit entry.
int WithPeople(const CommandCall& call, Opening opening, const std::function<int(PeopleStore&)>& action) {
  int status = 0;
  const std::optional<DatabaseUrl> url = AccountDatabase(call, opening, status);
  if (!url) return status;
  try {
    MigratedConnection opened = OpenMigratedConnection(*url, NowMs());
    // The store takes over the migrated connection's dialect and connection for the rest of the
    // call.
    SqlPeopleStore store(std::move(opened.dialect), std::move(opened.connection));
    return action(store);
  } catch (const StoreFailure& failure) {
    return Refuse(call.console, failure.message());
  }
}

// --role and --dealer as the line gives them: a dealer's two roles need a
// dealer, an admin has none.
QString RoleProblem(const CommandArguments& arguments) {
  // --role is Required on the row, so a value is there to parse.
  const QString roleName = arguments.value(kRole);
  const std::optional<Role> role = ParseRole(roleName);
  if (!role)
    return QStringLiteral("--role needs admin, dealer-admin or technician, not \"%1\"").arg(Shown(roleName));
  if (*role == Role::Admin)
    return arguments.has(kDealer) ? QStringLiteral("an admin is the maker's: --dealer is for dealer-admin and technician")
                                  : QString();
  // The message uses the name as typed, e.g. "a technician needs --dealer CODE".
  if (!arguments.has(kDealer)) return QStringLiteral("a %1 needs --dealer CODE").arg(roleName);
  // Only the code's form is checked here; whether the dealer exists is left to the store's
  // NoSuchDealer.
  return DealerCodeProblem(arguments.value(kDealer));
}

QString TokenDealerProblem(const CommandArguments& arguments) {
  // A token may have no dealer; only a given code is checked.
  return arguments.has(kDealer) ? DealerCodeProblem(arguments.value(kDealer)) : QString();
}

int AddUser(const CommandCall& call, PasswordInput& input, PasswordHasher& hasher) {
  const QString name = call.arguments.positional.first();
  // The row's check, RoleProblem, refuses a role ParseRole cannot read. ParseRole is dereferenced
  // here on that precondition.
  const AccessScope scope{*ParseRole(call.arguments.value(kRole)), call.arguments.value(kDealer)};
  // MayCreate: the first user added may create the database.
  return WithAccounts(call, Opening::MayCreate, [&](AccountStore& store) {
    // The password is read inside the store action, only after the database has opened and the
    // name passed NameProblem.
    const std::optional<QString> password = input.readPassword(QStringLiteral("Password for %1: ").arg(name));
    if (!password) return Refuse(call.console, QStringLiteral("no password on standard input; no user added"));
    const QString problem = PasswordProblem(*password);
    if (!problem.isEmpty()) return Refuse(call.console, problem + QStringLiteral("; no user added"));
    QByteArray hash;
    try {
      hash = hasher.hash(password->toUtf8());
    } catch (const std::runtime_error& error) {
      return Refuse(call.console, QString::fromUtf8(error.what()));
    }
    // The note goes to the store with the user, described as the listing pages write it.
    const AuditEntry note = CliNote(audit::kUserAdded, scope.dealer, DescribedUser(name, scope.role, scope.dealer));
    // Each outcome is handled; only Added falls through to the success line.
    switch (store.addUserWithRole(name, hash, scope, NowMs(), note)) {
      case UserAdding::NameTaken: return Refuse(call.console, QStringLiteral("a user %1 exists already").arg(name));
      case UserAdding::NoSuchDealer:
        return Refuse(call.console, QStringLiteral("no dealer %1; no user added").arg(scope.dealer));
      case UserAdding::Added: break;
    }
    call.console.out << "added user " << name << Qt::endl;
    // With --totp the second factor is set up on the same store. Its status becomes the exit
    // status even though the user is already added.
    if (!call.arguments.has(kTotp)) return 0;
    // A random source is made only when a secret is needed.
    SodiumRandom random;
    return SetUpSecondFactor(store, name, call.console, random);
  });
}

int RemoveUser(const CommandCall& call) {
  return WithPeople(call, Opening::Existing, [&](PeopleStore& store) {
    const QString name = call.arguments.positional.first();
    // The person is looked up first so the note can carry their role and dealer.
    const std::optional<PersonEntry> person = store.person(name);
    // A missing person and a removal that reports false both read as "no user", e.g. when someone
    // else removed them in between.
    if (!person ||
        !store.removePerson(name, CliNote(audit::kUserRemoved, person->dealer, DescribedUser(name, person->role, person->dealer))))
      return Refuse(call.console, QStringLiteral("no user %1").arg(name));
    call.console.out << "removed user " << name << " and ended their sessions" << Qt::endl;
    return 0;
  });
}

int ListUsers(const CommandCall& call) {
  return WithAccounts(call, Opening::Existing, [&](AccountStore& store) {
    // --json chooses the JSON array; otherwise one text line per user.
    const std::vector<UserEntry> users = store.users();
    if (call.arguments.has(kJsonFlag)) call.console.out << UsersJson(users);
    else call.console.out << UsersTable(users);
    return 0;
  });
}

int AddToken(const CommandCall& call, RandomSource& random) {
  return WithPeople(call, Opening::MayCreate, [&](PeopleStore& store) {
    const QString name = call.arguments.positional.first();
    const QString dealer = call.arguments.value(kDealer);
    // The token is made before the add; if the name is taken it is dropped unseen.
    const QByteArray token = NewApiToken(random);
    // Only the token's SHA-256 in hex goes to the store.
    switch (store.addToken(name, dealer, Sha256Hex(token), NowMs(),
                           CliNote(audit::kTokenAdded, dealer, DescribedToken(name, dealer)))) {
      case AddOutcome::NameTaken: return Refuse(call.console, QStringLiteral("a token %1 exists already").arg(name));
      case AddOutcome::NoSuchDealer: return Refuse(call.console, QStringLiteral("no dealer %1; no token added").arg(dealer));
      case AddOutcome::Added: break;
    }
    // Standard output holds nothing but the token, so it can be captured; the warning goes to
    // standard error.
    call.console.out << token << Qt::endl;
    call.console.err << "pralix-desk: the token is shown only this once" << Qt::endl;
    return 0;
  });
}

int RemoveToken(const CommandCall& call) {
  return WithPeople(call, Opening::Existing, [&](PeopleStore& store) {
    const QString name = call.arguments.positional.first();
    const std::optional<ManagedToken> token = store.token(name);
    // As for users: absent and not removed give the same refusal.
    if (!token || !store.removeToken(name, CliNote(audit::kTokenRemoved, token->dealer, DescribedToken(name, token->dealer))))
      return Refuse(call.console, QStringLiteral("no token %1").arg(name));
    call.console.out << "revoked token " << name << Qt::endl;
    return 0;
  });
}

int ListTokens(const CommandCall& call) {
  return WithAccounts(call, Opening::Existing, [&](AccountStore& store) {
    // The table shows names, dates and dealers, never the token.
    call.console.out << TokensTable(store.tokens());
    return 0;
  });
}

CommandRow Row(const QString& words, const QString& arguments, std::vector<OptionSpec> options, CommandRun run) {
  CommandRow row;
  row.words = words;
  row.arguments = arguments;
  // These rows take exactly one argument when a label is given and none otherwise: "NAME" gives
  // 1..1, an empty label 0..0.
  row.minArguments = row.maxArguments = arguments.isEmpty() ? 0 : 1;
  row.options = std::move(options);
  row.run = std::move(run);
  return row;
}

// A group row has no run and no options, only the words and the help text.
CommandRow Group(const QString& words, const QString& summary, const QString& description) {
  CommandRow row;
  row.words = words;
  row.summary = summary;
  row.description = description;
  return row;
}

}  // namespace

CommandTable AccountCommands() {
  const QString name = QStringLiteral("NAME");
  CommandRow addUser = Row(QStringLiteral("user add"), name,
                           {Required(kRole, QStringLiteral("ROLE"), QStringLiteral("admin, dealer-admin or technician")),
                            Valued(kDealer, QStringLiteral("CODE"), QStringLiteral("the dealer of a dealer-admin or technician")),
                            Flag(kTotp, QStringLiteral("a second factor too: its otpauth:// address is printed once")),
                            DatabaseOption()},
                           [](const CommandCall& call) {
                             // The password input and hasher are made per run; AddUser takes them
                             // by reference.
                             StandardInputPassword input;
                             SodiumPasswordHasher hasher;
                             return AddUser(call, input, hasher);
                           });
  // RoleProblem judges --role and --dealer as given on the line.
  addUser.check = RoleProblem;
  CommandRow addToken = Row(QStringLiteral("token add"), name,
                            {Valued(kDealer, QStringLiteral("CODE"), QStringLiteral("a dealer's token: sees what its technicians see")),
                             DatabaseOption()},
                            [](const CommandCall& call) {
                              SodiumRandom random;
                              return AddToken(call, random);
                            });
  // Only a given --dealer is checked for its form.
  addToken.check = TokenDealerProblem;
  // Each group's help row comes before the commands under it.
  return {
      Group(QStringLiteral("user"), QStringLiteral("add, remove or list the people who sign in; their second factor"),
            QStringLiteral("The people who may sign in to the desk's pages.  add reads the password from\n"
                           "standard input (one line; not echoed on a terminal), at least 10 characters;\n"
                           "an admin is the maker's and sees every printer, a dealer-admin and a technician\n"
                           "their dealer's.  remove also ends the user's sessions.\n")),
      addUser,
      Row(QStringLiteral("user remove"), name, {DatabaseOption()}, RemoveUser),
      Row(QStringLiteral("user list"), QString(), {Flag(kJsonFlag), DatabaseOption()}, ListUsers),
      Group(QStringLiteral("token"), QStringLiteral("add, remove or list read-only API tokens"),
            QStringLiteral("Read-only API tokens (Authorization: Bearer TOKEN).  add prints the new token once;\n"
                           "the desk keeps only its SHA-256.  list shows names and dates, never tokens.\n"
                           "A token without a dealer is an admin's.\n")),
      addToken,
      Row(QStringLiteral("token remove"), name, {DatabaseOption()}, RemoveToken),
      Row(QStringLiteral("token list"), QString(), {DatabaseOption()}, ListTokens),
  };
}

}  // namespace pralix::desk
