/*
 * Provides two command-line actions on a person's second factor, set up and reset. Both run
 * through OnPerson, which checks the name, opens the existing account store and hands it to a
 * lambda; a StoreFailure anywhere becomes a refusal. SetUpSecondFactor is shared with user add. It
 * stores a new secret with no confirming code, prints the otpauth URI on standard output and a
 * notice on standard error. Every change is written together with an audit entry whose actor is
 * cli.
 */
#include "cli/totp_commands.h"

#include <QDateTime>

#include "auth/account_rules.h"
#include "auth/sodium.h"
#include "auth/totp.h"
#include "cli/command_database.h"
#include "store/open_account_store.h"
#include "store/second_factor_actions.h"

namespace pralix::desk {
namespace {

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

AuditEntry AtTheCommandLine(const char* action, const QString& name) {
  AuditEntry entry;
  entry.atMs = NowMs();
  entry.actor = QStringLiteral("cli");
  entry.action = QString::fromLatin1(action);
  entry.detail = name;
  return entry;
}

// The person's name checked, the store opened and the action run on it; a
// failing database is one line.
int OnPerson(const CommandCall& call, const std::function<int(AccountStore&, const QString&)>& action) {
  // The name is checked before the database is chosen or opened, so a name that fails NameProblem
  // never reaches the store.
  const QString name = call.arguments.positional.value(0);
  if (const QString problem = NameProblem(name); !problem.isEmpty()) return Refuse(call.console, problem);
  int status = 0;
  const std::optional<DatabaseUrl> url = CommandDatabase(call, Opening::Existing, status);
  if (!url) return status;
  try {
    const std::unique_ptr<AccountStore> store = OpenAccountStore(*url, NowMs());
    return action(*store, name);
  } catch (const StoreFailure& failure) {
    return Refuse(call.console, failure.message());
  }
}

int SetUp(const CommandCall& call) {
  return OnPerson(call, [&](AccountStore& store, const QString& name) {
    // A person with no password hash counts as no such user. An existing factor is refused, not
    // overwritten; totp-reset has to remove it first.
    if (!store.passwordHashOf(name)) return Refuse(call.console, QStringLiteral("no user %1").arg(name));
    if (store.totpOf(name))
      return Refuse(call.console,
                    QStringLiteral("%1 has a second factor already; \"user totp-reset %1\" removes it").arg(name));
    SodiumRandom random;
    return SetUpSecondFactor(store, name, call.console, random);
  });
}

int Reset(const CommandCall& call) {
  return OnPerson(call, [&](AccountStore& store, const QString& name) {
    // removeTotp returns false both for a person without a factor and for an unknown name, so the
    // one message covers both. The audit entry is handed over with the removal itself.
    if (!store.removeTotp(name, AtTheCommandLine(audit::kSecondFactorRemoved, name)))
      return Refuse(call.console, QStringLiteral("%1 has no second factor (or there is no such user)").arg(name));
    call.console.out << "removed the second factor of " << name << Qt::endl;
    return 0;
  });
}

// Both rows take exactly one NAME plus the database option; only the words, the description and
// the runner differ.
CommandRow PersonRow(const QString& words, const QString& description, CommandRun run) {
  CommandRow row;
  row.words = words;
  row.arguments = QStringLiteral("NAME");
  row.minArguments = row.maxArguments = 1;
  row.options = {DatabaseOption()};
  row.description = description;
  row.run = std::move(run);
  return row;
}

}  // namespace

int SetUpSecondFactor(AccountStore& store, const QString& name, Console console, RandomSource& random) {
  // setTotp with nullopt stores the secret without a confirming code; a false result means the
  // name matched no account.
  const QByteArray secret = NewTotpSecret(random);
  if (!store.setTotp(name, secret, std::nullopt, AtTheCommandLine(audit::kSecondFactorSetUp, name)))
    return Refuse(console, QStringLiteral("no user %1").arg(name));
  // Standard output carries nothing but the URI, while the notice about seeing it only once goes
  // to standard error.
  console.out << TotpUri(name, secret) << Qt::endl;
  console.err << "pralix-desk: the second factor's address is shown only this once; signing in as " << name
              << " now asks for a code from it" << Qt::endl;
  return 0;
}

CommandTable SecondFactorCommands() {
  return {
      PersonRow(QStringLiteral("user totp"),
                QStringLiteral("Sets up a second factor for a person who has none and prints its otpauth://\n"
                               "address once, for the person's authenticator app.  From then on signing in\n"
                               "asks for a code from it after the password.\n"),
                SetUp),
      PersonRow(QStringLiteral("user totp-reset"),
                QStringLiteral("Removes a person's second factor (a lost phone): signing in asks for the\n"
                               "password only, until one is set up again.\n"),
                Reset),
  };
}

}  // namespace pralix::desk
