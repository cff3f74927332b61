#include "cli/desk_command_line.h"
#include "cli/desk_commands.h"
#include "cli/totp_commands.h"

namespace pralix::desk {
namespace {

void Append(CommandTable& table, CommandTable rows) {
  for (CommandRow& row : rows) table.push_back(std::move(row));
}

CommandRow VersionRow(const QString& version) {
  CommandRow row;
  row.words = QStringLiteral("--version");
  row.aliases = {QStringLiteral("-V")};
  row.summary = QStringLiteral("the version");
  row.run = [version](const CommandCall& call) {
    call.console.out << "pralix-desk " << version << Qt::endl;
    return 0;
  };
  return row;
}

// "help [COMMAND...]": the overview, or the usage of the command named.
CommandRow HelpRow() {
  CommandRow row;
  row.words = QStringLiteral("help");
  row.aliases = {QStringLiteral("--help"), QStringLiteral("-h")};
  row.arguments = QStringLiteral("[COMMAND...]");
  row.maxArguments = CommandRow::kAnyCount;
  row.run = [](const CommandCall& call) {
    call.console.out << UsageText(call.table, call.arguments.positional.join(QLatin1Char(' ')));
    return 0;
  };
  return row;
}

}  // namespace

CommandTable DeskCommandTable(const QString& version) {
  CommandTable table;
  Append(table, ServeCommands());
  Append(table, QueryCommands());
  Append(table, AccountCommands());
  Append(table, SecondFactorCommands());
  Append(table, DealerCommands());
  Append(table, AlertCommands());
  Append(table, AuditCommands());
  Append(table, FirmwareCommands());
  Append(table, SweepCommands());
  Append(table, MigrateCommands());
  table.push_back(VersionRow(version));
  table.push_back(HelpRow());
  return table;
}

}  // namespace pralix::desk
