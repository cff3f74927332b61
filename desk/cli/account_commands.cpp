// "user" and "token": the people who sign in and the API's tokens.  Exit
// status 0 done; 1 refused (a name taken or unknown, a password too short)
// or the database failed; 2 a usage error.

#include <QDateTime>
#include <QFileInfo>
#include <stdexcept>

#include "auth/account_rules.h"
#include "auth/api_tokens.h"
#include "auth/password_hasher.h"
#include "auth/random_source.h"
#include "auth/secret_text.h"
#include "auth/sodium.h"
#include "cli/database_choice.h"
#include "cli/desk_commands.h"
#include "cli/password_input.h"
#include "records/utc_time.h"
#include "store/open_account_store.h"

namespace pralix::desk {
namespace {

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

enum class Opening { Existing, MayCreate };

// The store, or the exit status when there is none: a bad name is refused
// before the database is touched.  Only add makes an SQLite file that is
// not there.
std::unique_ptr<AccountStore> OpenStore(const CommandCall& call, Opening opening, int& status) {
  Console console = call.console;
  const QString name = call.arguments.positional.value(0);
  const QString nameProblem = call.arguments.positional.isEmpty() ? QString() : NameProblem(name);
  if (!nameProblem.isEmpty()) {
    console.err << "pralix-desk: " << nameProblem << Qt::endl;
    status = 1;
    return nullptr;
  }
  QString error;
  const std::optional<DatabaseUrl> url =
      ParseDatabaseUrl(ChooseDatabaseUrl(call.arguments.value(QStringLiteral("--database")), call.environment), &error);
  if (!url) {
    console.err << "pralix-desk: " << error << Qt::endl << call.usage();
    status = 2;
    return nullptr;
  }
  if (opening == Opening::Existing && url->kind == DatabaseUrl::Kind::Sqlite && !QFileInfo::exists(url->path)) {
    console.err << "pralix-desk: no database at " << url->path << Qt::endl;
    status = 1;
    return nullptr;
  }
  try {
    return OpenAccountStore(*url, NowMs());
  } catch (const StoreFailure& failure) {
    console.err << "pralix-desk: " << failure.message() << Qt::endl;
    status = 1;
    return nullptr;
  }
}

int Refuse(Console console, const QString& message) {
  console.err << "pralix-desk: " << message << Qt::endl;
  return 1;
}

// Opens the store and runs the action on it; a failing database is one line.
int WithStore(const CommandCall& call, Opening opening, const std::function<int(AccountStore&)>& action) {
  int status = 0;
  std::unique_ptr<AccountStore> store = OpenStore(call, opening, status);
  if (!store) return status;
  try {
    return action(*store);
  } catch (const StoreFailure& failure) {
    return Refuse(call.console, failure.message());
  }
}

int AddUser(const CommandCall& call, PasswordInput& input, PasswordHasher& hasher) {
  return WithStore(call, Opening::MayCreate, [&](AccountStore& store) {
    const QString name = call.arguments.positional.first();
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
    if (!store.addUser(name, hash, NowMs())) return Refuse(call.console, QStringLiteral("a user %1 exists already").arg(name));
    call.console.out << "added user " << name << Qt::endl;
    return 0;
  });
}

int RemoveUser(const CommandCall& call) {
  return WithStore(call, Opening::Existing, [&](AccountStore& store) {
    const QString name = call.arguments.positional.first();
    if (!store.removeUser(name)) return Refuse(call.console, QStringLiteral("no user %1").arg(name));
    call.console.out << "removed user " << name << " and ended their sessions" << Qt::endl;
    return 0;
  });
}

int ListUsers(const CommandCall& call) {
  return WithStore(call, Opening::Existing, [&](AccountStore& store) {
    for (const UserEntry& user : store.users()) call.console.out << user.name << "  " << FormatRfc3339(user.createdMs) << Qt::endl;
    return 0;
  });
}

int AddToken(const CommandCall& call, RandomSource& random) {
  return WithStore(call, Opening::MayCreate, [&](AccountStore& store) {
    const QString name = call.arguments.positional.first();
    const QByteArray token = NewApiToken(random);
    if (!store.addToken(name, Sha256Hex(token), NowMs()))
      return Refuse(call.console, QStringLiteral("a token %1 exists already").arg(name));
    call.console.out << token << Qt::endl;
    call.console.err << "pralix-desk: the token is shown only this once" << Qt::endl;
    return 0;
  });
}

int RemoveToken(const CommandCall& call) {
  return WithStore(call, Opening::Existing, [&](AccountStore& store) {
    const QString name = call.arguments.positional.first();
    if (!store.removeToken(name)) return Refuse(call.console, QStringLiteral("no token %1").arg(name));
    call.console.out << "revoked token " << name << Qt::endl;
    return 0;
  });
}

int ListTokens(const CommandCall& call) {
  return WithStore(call, Opening::Existing, [&](AccountStore& store) {
    for (const TokenEntry& token : store.tokens())
      call.console.out << token.name << "  created " << FormatRfc3339(token.createdMs) << "  last used "
                       << (token.lastUsedMs ? FormatRfc3339(*token.lastUsedMs) : QStringLiteral("never")) << Qt::endl;
    return 0;
  });
}

CommandRow Row(const QString& words, const QString& arguments, std::vector<OptionSpec> options, CommandRun run) {
  CommandRow row;
  row.words = words;
  row.arguments = arguments;
  row.minArguments = row.maxArguments = arguments.isEmpty() ? 0 : 1;
  row.options = std::move(options);
  row.run = std::move(run);
  return row;
}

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
  return {
      Group(QStringLiteral("user"), QStringLiteral("add, remove or list the people who sign in"),
            QStringLiteral("The people who may sign in to the desk's pages.  add reads the password from\n"
                           "standard input (one line; not echoed on a terminal), at least 10 characters.\n"
                           "remove also ends the user's sessions.\n")),
      Row(QStringLiteral("user add"), name, {DatabaseOption()},
          [](const CommandCall& call) {
            StandardInputPassword input;
            SodiumPasswordHasher hasher;
            return AddUser(call, input, hasher);
          }),
      Row(QStringLiteral("user remove"), name, {DatabaseOption()}, RemoveUser),
      Row(QStringLiteral("user list"), QString(), {DatabaseOption()}, ListUsers),
      Group(QStringLiteral("token"), QStringLiteral("add, remove or list read-only API tokens"),
            QStringLiteral("Read-only API tokens (Authorization: Bearer TOKEN).  add prints the new token once;\n"
                           "the desk keeps only its SHA-256.  list shows names and dates, never tokens.\n")),
      Row(QStringLiteral("token add"), name, {DatabaseOption()},
          [](const CommandCall& call) {
            SodiumRandom random;
            return AddToken(call, random);
          }),
      Row(QStringLiteral("token remove"), name, {DatabaseOption()}, RemoveToken),
      Row(QStringLiteral("token list"), QString(), {DatabaseOption()}, ListTokens),
  };
}

}  // namespace pralix::desk
