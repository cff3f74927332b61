/*
 * Prints the audit log for the "audit" command, oldest first, as text lines or as a JSON array.
 * RunAudit resolves and checks the database, opens a migrated connection and pages through
 * SqlAuditLog in fixed-size batches, writing each entry as it arrives. ParseSinceDay turns the
 * --since day into a UTC millisecond bound. The row's check and the run both use that bound, and
 * AuditCommands builds the one table row.
 */
#include "cli/audit_command.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "api/visible_json.h"
#include "cli/database_choice.h"
#include "cli/desk_commands.h"
#include "records/hidden_characters.h"
#include "records/utc_time.h"
#include "store/migrated_connection.h"
#include "store/sql_audit_log.h"

namespace pralix::desk {
namespace {

const QString kJson = QStringLiteral("--json");
const QString kSince = QStringLiteral("--since");
// Entries per query. At most this many are held at once, and a batch shorter than this is taken as
// the end of the log.
constexpr int kBatch = 1000;

// An empty dealer becomes JSON null rather than "", and the compact one-line bytes pass through
// EscapeHiddenCharacters before being printed.
QByteArray EntryJson(const AuditEntry& entry) {
  const QJsonObject object{{QStringLiteral("at"), FormatRfc3339(entry.atMs)},
                           {QStringLiteral("actor"), entry.actor},
                           {QStringLiteral("dealer"), entry.dealer.isEmpty() ? QJsonValue() : QJsonValue(entry.dealer)},
                           {QStringLiteral("action"), entry.action},
                           {QStringLiteral("address"), entry.address},
                           {QStringLiteral("detail"), entry.detail}};
  return EscapeHiddenCharacters(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Empty fields print as "-" so that an empty field still takes up a column.
QString Cell(const QString& text) { return text.isEmpty() ? QStringLiteral("-") : ShowHiddenCharacters(text); }

QString EntryLine(const AuditEntry& entry) {
  return QStringList{FormatRfc3339(entry.atMs), Cell(entry.actor), Cell(entry.dealer), Cell(entry.action),
                     Cell(entry.address), Cell(entry.detail)}
      .join(QStringLiteral("  "));
}

int Refused(Console console, const QString& message) {
  console.err << "pralix-desk: " << message << Qt::endl;
  return 1;
}

int RunAudit(const CommandCall& call) {
  QString error;
  const std::optional<DatabaseUrl> url =
      ParseDatabaseUrl(ChooseDatabaseUrl(call.arguments.value(QStringLiteral("--database")), call.environment), &error);
  if (!url) {
    call.console.err << "pralix-desk: " << error << Qt::endl << call.usage();
    return 2;
  }
  // A reading command never makes an SQLite file that is not there.
  if (url->kind == DatabaseUrl::Kind::Sqlite && !QFileInfo::exists(url->path))
    return Refused(call.console, QStringLiteral("no database at %1").arg(url->path));
  // The dereference relies on the row's check having refused a --since that does not parse;
  // without --since the bound is 0.
  const qint64 since = call.arguments.has(kSince) ? *ParseSinceDay(call.arguments.value(kSince)) : 0;
  const bool json = call.arguments.has(kJson);
  try {
    const MigratedConnection opened = OpenMigratedConnection(*url, QDateTime::currentMSecsSinceEpoch());
    SqlAuditLog log(*opened.connection);
    if (json) call.console.out << "[";
    std::optional<AuditCursor> after;
    bool first = true;
    for (;;) {
      // Keyset paging: each query starts after the cursor of the previous batch's last entry, and
      // the first query has no cursor.
      const std::vector<AuditEntry> batch = log.oldestFirst(since, after, std::nullopt, kBatch);
      for (const AuditEntry& entry : batch) {
        if (json) call.console.out << (first ? "\n" : ",\n") << QString::fromUtf8(EntryJson(entry));
        else call.console.out << EntryLine(entry) << '\n';
        first = false;
      }
      // Example: 2500 entries are read as 1000, 1000 and 500, and the short batch stops the loop.
      // With exactly 2000, a third query returns none and stops it.
      if (int(batch.size()) < kBatch) break;
      // Pairing the id with the time keeps apart entries that share a millisecond.
      after = AuditCursor{batch.back().atMs, batch.back().id};
    }
    if (json) call.console.out << (first ? "]\n" : "\n]\n");
    call.console.out.flush();
  } catch (const StoreFailure& failure) {
    return Refused(call.console, failure.message());
  }
  return 0;
}

}  // namespace

// The pattern fixes the shape to four, two and two digits, and fromString then rejects days that
// do not exist, such as 2026-02-30. Example: "1970-01-02" gives 86400000, midnight UTC of that
// day.
std::optional<qint64> ParseSinceDay(const QString& text) {
  static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  if (!day.match(text).hasMatch()) return std::nullopt;
  const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
  if (!date.isValid()) return std::nullopt;
  return QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
}

CommandTable AuditCommands() {
  CommandRow row;
  row.words = QStringLiteral("audit");
  row.summary = QStringLiteral("who did what, when and from where");
  row.options = {Flag(kJson, QStringLiteral("a JSON array of {at, actor, dealer, action, address, detail}")),
                 Valued(kSince, QStringLiteral("YYYY-MM-DD"), QStringLiteral("entries from that day on (UTC)")),
                 DatabaseOption()};
  row.description = QStringLiteral(
      "The audit log, oldest first: sign-ins, people, tokens, dealers, assignments,\n"
      "exports and every refused action, with the client's address (empty at the\n"
      "command line).  Nothing in the program changes or removes an entry.\n");
  // A malformed --since is a usage error here, shown with its hidden characters made visible.
  row.check = [](const CommandArguments& arguments) {
    if (arguments.has(kSince) && !ParseSinceDay(arguments.value(kSince)))
      return QStringLiteral("--since needs a day YYYY-MM-DD, not \"%1\"").arg(ShowHiddenCharacters(arguments.value(kSince)));
    return QString();
  };
  row.run = RunAudit;
  return {row};
}

}  // namespace pralix::desk
