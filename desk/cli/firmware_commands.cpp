// "firmware": the versions the desk knows to be faulty.  Flagging one opens
// faulty-firmware for every printer whose latest record runs it (its whole
// fw text), unflagging resolves them; each is one transaction with its
// events and an audit entry by "cli".  Exit status 0 done; 1 refused (a bad
// version or reason, flagged already, not flagged) or the database failed;
// 2 a usage error.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "api/visible_json.h"
#include "cli/command_database.h"
#include "cli/desk_commands.h"
#include "cli/fixed_row.h"
#include "dealers/dealer_input.h"
#include "records/firmware_flag_input.h"
#include "records/utc_time.h"
#include "store/flagged_firmware.h"
#include "store/migrated_connection.h"

namespace pralix::desk {
namespace {

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

const QString kJsonOption = QStringLiteral("--json");
const QString kReasonOption = QStringLiteral("--reason");

QString Printers(qint64 count) {
  return count == 1 ? QStringLiteral("1 printer") : QStringLiteral("%1 printers").arg(count);
}

AuditEntry CliNote(const char* action, const QString& detail) {
  return AuditEntry{NowMs(), QStringLiteral("cli"), QString(), QString::fromLatin1(action), QString(), detail};
}

// Opens the database and runs action on the flagged firmware; a failing
// database is one line and exit 1.
int WithFlags(const CommandCall& call, Opening opening, const std::function<int(FlaggedFirmwareStore&)>& action) {
  int status = 0;
  const std::optional<DatabaseUrl> url = CommandDatabase(call, opening, status);
  if (!url) return status;
  try {
    const MigratedConnection opened = OpenMigratedConnection(*url, NowMs());
    FlaggedFirmwareStore store(*opened.connection, *opened.dialect);
    return action(store);
  } catch (const StoreFailure& failure) {
    return Refuse(call.console, failure.message());
  }
}

int RunFlag(const CommandCall& call) {
  const QString version = call.arguments.positional.at(0);
  const QString reason = call.arguments.value(kReasonOption);
  QString problem = FirmwareVersionProblem(version);
  if (problem.isEmpty()) problem = FlagReasonProblem(reason);
  if (!problem.isEmpty()) return Refuse(call.console, problem + QStringLiteral("; nothing flagged"));
  return WithFlags(call, Opening::MayCreate, [&](FlaggedFirmwareStore& store) {
    const std::optional<qint64> opened =
        store.flag(version, reason, NowMs(), CliNote(audit::kFirmwareFlagged, version + QStringLiteral("; ") + reason));
    if (!opened) return Refuse(call.console, QStringLiteral("firmware \"%1\" is flagged already").arg(version));
    call.console.out << "flagged firmware \"" << version << "\": faulty-firmware opened for " << Printers(*opened)
                     << Qt::endl;
    return 0;
  });
}

int RunUnflag(const CommandCall& call) {
  const QString version = call.arguments.positional.at(0);
  const QString problem = FirmwareVersionProblem(version);
  if (!problem.isEmpty()) return Refuse(call.console, problem + QStringLiteral("; nothing unflagged"));
  return WithFlags(call, Opening::Existing, [&](FlaggedFirmwareStore& store) {
    const std::optional<qint64> resolved = store.unflag(version, NowMs(), CliNote(audit::kFirmwareUnflagged, version));
    if (!resolved) return Refuse(call.console, QStringLiteral("firmware \"%1\" is not flagged").arg(Shown(version)));
    call.console.out << "unflagged firmware \"" << version << "\": faulty-firmware resolved for " << Printers(*resolved)
                     << Qt::endl;
    return 0;
  });
}

QByteArray FlaggedJson(const std::vector<FlaggedFirmware>& flagged) {
  QJsonArray array;
  for (const FlaggedFirmware& firmware : flagged)
    array.append(QJsonObject{{QStringLiteral("version"), firmware.version},
                             {QStringLiteral("reason"), firmware.reason},
                             {QStringLiteral("flagged_at"), FormatRfc3339(firmware.flaggedAtMs)},
                             {QStringLiteral("printers"), firmware.printers}});
  return EscapeHiddenCharacters(QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n');
}

QString FlaggedTable(const std::vector<FlaggedFirmware>& flagged) {
  QString text;
  for (const FlaggedFirmware& firmware : flagged)
    text += QStringLiteral("%1  %2  %3  %4\n")
                .arg(Shown(firmware.version), FormatRfc3339(firmware.flaggedAtMs), Printers(firmware.printers),
                     Shown(firmware.reason));
  return text;
}

int RunList(const CommandCall& call) {
  return WithFlags(call, Opening::Existing, [&](FlaggedFirmwareStore& store) {
    const std::vector<FlaggedFirmware> flagged = store.list();
    if (call.arguments.has(kJsonOption)) call.console.out << FlaggedJson(flagged);
    else call.console.out << FlaggedTable(flagged);
    return 0;
  });
}

}  // namespace

CommandTable FirmwareCommands() {
  CommandRow group;
  group.words = QStringLiteral("firmware");
  group.summary = QStringLiteral("firmware versions known to be faulty");
  group.description = QStringLiteral(
      "Firmware versions the desk knows to be faulty.  A VERSION is compared with a\n"
      "record's whole fw text, such as \"1.22SR 09NOV03 1230,BB78\".  flag opens the\n"
      "finding faulty-firmware for every printer whose latest record runs it, and\n"
      "for each printer that comes to run it later; unflag resolves them.  Every\n"
      "change is written to the audit log.\n");

  CommandRow flag = FixedRow(QStringLiteral("firmware flag"), QStringLiteral("VERSION"), 1,
                        {Required(kReasonOption, QStringLiteral("TEXT"), QStringLiteral("why it is faulty, one line")),
                         DatabaseOption()},
                        RunFlag);
  return {
      group,
      flag,
      FixedRow(QStringLiteral("firmware unflag"), QStringLiteral("VERSION"), 1, {DatabaseOption()}, RunUnflag),
      FixedRow(QStringLiteral("firmware list"), QString(), 0, {Flag(kJsonOption), DatabaseOption()}, RunList),
  };
}

}  // namespace pralix::desk
