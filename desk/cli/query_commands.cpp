/*
 * Implements two reading commands, printers and records. Each opens an existing store through
 * OpenForReading, reads from it, and prints either a table or, with --json, JSON whose hidden
 * characters are escaped. When the database cannot be found or opened, the command ends with the
 * status OpenForReading hands back. A StoreFailure while reading is printed and ends with 1.
 * QueryCommands ties each word to its options and its runner.
 */
#include <QDateTime>

#include "cli/command_database.h"
#include "cli/desk_commands.h"
#include "api/visible_json.h"
#include "cli/fleet_listing.h"
#include "store/fleet_json.h"
#include "store/open_desk_store.h"

namespace pralix::desk {
namespace {

// The store for a reading command, or the exit status when there is none.
// A reading command never creates an SQLite file that is not there.
std::unique_ptr<DeskStore> OpenForReading(const CommandCall& call, int& status) {
  // On failure CommandDatabase has already set status, so returning null is enough for the caller
  // to pass that status on unchanged.
  const std::optional<DatabaseUrl> url = CommandDatabase(call, Opening::Existing, status);
  if (!url) return nullptr;
  try {
    return OpenDeskStore(*url, QDateTime::currentMSecsSinceEpoch());
  } catch (const StoreFailure& failure) {
    // A database that exists but cannot be opened is refused through the console, and the
    // refusal's status reaches the caller through the out parameter.
    status = Refuse(call.console, failure.message());
    return nullptr;
  }
}

int RunPrinters(const CommandCall& call) {
  Console console = call.console;
  int status = 0;
  std::unique_ptr<DeskStore> store = OpenForReading(call, status);
  if (!store) return status;
  try {
    const std::vector<PrinterSummary> printers = store->printers();
    // Only the JSON form goes through EscapeHiddenCharacters; the table is printed exactly as
    // PrintersTable makes it.
    if (call.arguments.has(QStringLiteral("--json"))) console.out << EscapeHiddenCharacters(PrintersJson(printers));
    else console.out << PrintersTable(printers);
  } catch (const StoreFailure& failure) {
    console.err << "pralix-desk: " << failure.message() << Qt::endl;
    return 1;
  }
  return 0;
}

// Exit 1 with an empty list (or a message) when the printer is not known.
int RunRecords(const CommandCall& call) {
  Console console = call.console;
  const QString ibfm = call.arguments.positional.first();
  int status = 0;
  std::unique_ptr<DeskStore> store = OpenForReading(call, status);
  if (!store) return status;
  try {
    const std::vector<DiagRecord> records = store->recordsOf(ibfm);
    // With --json an empty list is still printed, as RecordsJson gives it, before the message on
    // stderr and exit 1. The table form prints nothing on stdout for an empty list.
    if (call.arguments.has(QStringLiteral("--json"))) console.out << EscapeHiddenCharacters(RecordsJson(records));
    else if (!records.empty()) console.out << RecordsTable(records);
    if (records.empty()) console.err << "pralix-desk: no records of the printer " << ibfm << Qt::endl;
    return records.empty() ? 1 : 0;
  } catch (const StoreFailure& failure) {
    console.err << "pralix-desk: " << failure.message() << Qt::endl;
    return 1;
  }
}

}  // namespace

CommandTable QueryCommands() {
  CommandRow printers;
  printers.words = QStringLiteral("printers");
  printers.summary = QStringLiteral("list the fleet");
  printers.options = {Flag(QStringLiteral("--json")), DatabaseOption()};
  printers.description = QStringLiteral("The fleet: one line (or JSON object) per printer, by IBFM.\n");
  printers.run = RunPrinters;

  CommandRow records;
  records.words = QStringLiteral("records");
  records.summary = QStringLiteral("list one printer's records");
  records.arguments = QStringLiteral("IBFM");
  // RunRecords reads positional.first(), so this row declares exactly one argument.
  records.minArguments = records.maxArguments = 1;
  records.options = {Flag(QStringLiteral("--json")), DatabaseOption()};
  records.description = QStringLiteral("One printer's records, oldest test first.\n");
  records.run = RunRecords;
  return {printers, records};
}

}  // namespace pralix::desk
