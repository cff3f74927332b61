/*
 * Writes the made-up fleet into a desk database through the desk's own store code. The constructor
 * migrates the schema, refuses a database that already has records, and relaxes durability for
 * speed. Each add call goes through insert, which runs one transaction of multi-row INSERTs. The
 * full-size statement for each table is prepared once and reused across batches. finish computes
 * forecasts and leaves the database ready for the desk to continue.
 */
#include "sql_fleet_sink.h"

#include <QDateTime>
#include <QStringList>

#include "store/desk_store.h"
#include "store/migrations.h"
#include "store/printer_forecast.h"
#include "store/printer_row.h"
#include "store/schema_migrator.h"

namespace pralix::desk::fill {
namespace {

// Each statement binds this many rows times the table's column count.
constexpr size_t kRowsPerStatement = 500;

// The order follows kDiagDataFieldNames and must match the order of record.values bound in
// BindRecord.
QStringList ValueColumns() {
  QStringList names;
  for (const char* name : kDiagDataFieldNames) names += QString::fromLatin1(name);
  return names;
}

// The column order here must match the order of the binds in BindRecord, one for one.
QStringList RecordColumns() {
  return QStringList{QStringLiteral("id"), QStringLiteral("idempotency_key"), QStringLiteral("received_at"),
                     QStringLiteral("tested_at"), QStringLiteral("seen_at"), QStringLiteral("client_address"),
                     QStringLiteral("tool_version"), QStringLiteral("raw_body")} +
         ValueColumns();
}

// The IBFM, the columns that follow the latest record as the desk's store
// writes them, then what the fill knows of the printer's history.
QStringList PrinterColumns() {
  // Must match BindPrinter: the IBFM, then BindLatestRecord's values, then the four history
  // values.
  return QStringList{QStringLiteral("ibfm")} + LatestRecordColumns() +
         QStringList{QStringLiteral("first_seen"), QStringLiteral("last_seen"), QStringLiteral("record_count"),
                     QStringLiteral("dealer")};
}

// Must match BindAssignment's four binds.
QStringList AssignmentColumns() {
  return {QStringLiteral("ibfm"), QStringLiteral("dealer"), QStringLiteral("source"), QStringLiteral("assigned_at")};
}

// One placeholder per column, and one row group per row: 2 columns and 3 rows give "VALUES
// (?,?),(?,?),(?,?)".
QString InsertStatement(const QString& table, const QStringList& columns, size_t rows) {
  QStringList marks;
  for (qsizetype i = 0; i < columns.size(); ++i) marks += QStringLiteral("?");
  const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
  QStringList values;
  for (size_t i = 0; i < rows; ++i) values += row;
  return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

void BindRecord(QSqlQuery& query, const NumberedRecord& numbered) {
  const DiagRecord& record = numbered.record;
  query.addBindValue(qlonglong(numbered.id));
  query.addBindValue(TextOrNull(record.idempotencyKey));
  query.addBindValue(qlonglong(record.receivedAtMs));
  query.addBindValue(NumberOrNull(record.testedAtMs));
  query.addBindValue(qlonglong(record.shownAtMs()));
  query.addBindValue(Text(record.clientAddress));
  query.addBindValue(TextOrNull(record.toolVersion));
  query.addBindValue(record.rawBody);
  // One bind per value field, in the order of ValueColumns.
  for (const QString& value : record.values) query.addBindValue(Text(value));
}

void BindPrinter(QSqlQuery& query, const FleetPrinter& printer) {
  query.addBindValue(Text(printer.latest.values[kIbfm]));
  BindLatestRecord(query, printer.latest, printer.latestId);
  query.addBindValue(qlonglong(printer.firstSeenMs));
  query.addBindValue(qlonglong(printer.lastSeenMs));
  query.addBindValue(qlonglong(printer.recordCount));
  query.addBindValue(TextOrNull(printer.dealer));
}

// Assigned by hand when the printer was first seen.
void BindAssignment(QSqlQuery& query, const FleetPrinter& printer) {
  query.addBindValue(Text(printer.latest.values[kIbfm]));
  query.addBindValue(Text(printer.dealer));
  query.addBindValue(QStringLiteral("assigned"));
  query.addBindValue(qlonglong(printer.firstSeenMs));
}

}  // namespace

// dialect_ must exist before the connection, which is given a reference to it.
SqlFleetSink::SqlFleetSink(const DatabaseUrl& url) : kind_(url.kind), dialect_(DialectFor(url.kind)) {
  connection_ = std::make_unique<SqlConnection>(url, *dialect_);
  MigrateSchema(*connection_, *dialect_, DeskMigrations(), QDateTime::currentMSecsSinceEpoch());
  QSqlQuery count(connection_->database());
  Prepare(count, QStringLiteral("SELECT COUNT(*) FROM records"));
  Execute(count);
  // The check runs only after migration, so a brand-new database has an empty records table to
  // count.
  if (count.next() && count.value(0).toLongLong() > 0)
    throw StoreFailure(QStringLiteral("the database %1 holds records already: fill a new one").arg(url.display()));
  if (kind_ == DatabaseUrl::Kind::Sqlite) {
    connection_->execute(QStringLiteral("PRAGMA synchronous=OFF"));
    connection_->execute(QStringLiteral("PRAGMA cache_size=-262144"));  // 256 MiB: the indexes stay in memory
  } else {
    connection_->execute(QStringLiteral("SET synchronous_commit TO off"));
  }
}

// The prepared queries are released before the connection they were made on.
SqlFleetSink::~SqlFleetSink() {
  fullRecords_.reset();
  fullPrinters_.reset();
  fullAssignments_.reset();
}

void SqlFleetSink::insert(std::unique_ptr<QSqlQuery>& full, const QString& table, const QStringList& columns, size_t rows,
                          const BindRow& bindRow) {
  // Each table's full-size statement is prepared on first use and kept through the caller's
  // pointer.
  if (!full) {
    full = std::make_unique<QSqlQuery>(connection_->database());
    Prepare(*full, InsertStatement(table, columns, kRowsPerStatement));
  }
  connection_->execute(dialect_->beginWrite());
  size_t row = 0;
  // With 1234 rows: two full statements cover rows 0 to 999, then one statement is made for the
  // last 234.
  for (; row + kRowsPerStatement <= rows; row += kRowsPerStatement) {
    for (size_t i = row; i < row + kRowsPerStatement; ++i) bindRow(*full, i);
    Execute(*full);
    // Releases the result so that the same prepared statement can be bound and executed again.
    full->finish();
  }
  // The leftover rows get a statement of their own size, prepared each time it is needed.
  if (row < rows) {
    QSqlQuery rest(connection_->database());
    Prepare(rest, InsertStatement(table, columns, rows - row));
    for (; row < rows; ++row) bindRow(rest, row);
    Execute(rest);
  }
  // A batch with zero rows still opens and commits an empty transaction.
  connection_->execute(QStringLiteral("COMMIT"));
}

void SqlFleetSink::addDealers(const QStringList& codes, qint64 atMs) {
  // Dealers come in a single call, so the full statement is not kept.
  std::unique_ptr<QSqlQuery> none;  // one batch: no statement kept for the next
  insert(none, QStringLiteral("dealers"), {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("created_at")},
         size_t(codes.size()), [&codes, atMs](QSqlQuery& query, size_t i) {
           query.addBindValue(codes[qsizetype(i)]);
           // The name is the code with a fixed prefix.
           query.addBindValue(QStringLiteral("Servis ") + codes[qsizetype(i)]);
           query.addBindValue(qlonglong(atMs));
         });
}

void SqlFleetSink::addRecords(const std::vector<NumberedRecord>& records) {
  insert(fullRecords_, QStringLiteral("records"), RecordColumns(), records.size(),
         [&records](QSqlQuery& query, size_t i) { BindRecord(query, records[i]); });
}

void SqlFleetSink::addPrinters(const std::vector<FleetPrinter>& printers) {
  insert(fullPrinters_, QStringLiteral("printers"), PrinterColumns(), printers.size(), [&printers](QSqlQuery& query, size_t i) { BindPrinter(query, printers[i]); });
  // These pointers into printers are used only within this call.
  std::vector<const FleetPrinter*> assigned;
  for (const FleetPrinter& printer : printers)
    if (!printer.dealer.isEmpty()) assigned.push_back(&printer);
  // When no printer in the batch has a dealer, no printer_dealers transaction is started.
  if (assigned.empty()) return;
  insert(fullAssignments_, QStringLiteral("printer_dealers"), AssignmentColumns(), assigned.size(),
         [&assigned](QSqlQuery& query, size_t i) { BindAssignment(query, *assigned[i]); });
}

void SqlFleetSink::finish() {
  // Each printer's forecast from its records, as the desk's store keeps it
  // at every record (the rows above were written without one).
  connection_->execute(dialect_->beginWrite());
  // The forecasts are computed in one transaction over every printer.
  FillEveryForecast(*connection_);
  connection_->execute(QStringLiteral("COMMIT"));
  // Ids were given explicitly, so the serial sequence has not moved and must be set to the largest
  // id.
  if (kind_ == DatabaseUrl::Kind::Postgresql) {
    // The desk's next record takes the id after the last one given here.
    connection_->execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('records', 'id'), (SELECT MAX(id) FROM records))"));
    // Vacuumed as well as analysed: the visibility map a desk's tables have
    // after months of autovacuum, so the counts are index-only from the
    // first page on, not only once autovacuum gets round to a new fill.
    connection_->execute(QStringLiteral("VACUUM (ANALYZE)"));
  } else {
    // SQLite folds the write-ahead log into the database file and truncates it.
    connection_->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  }
}

}  // namespace pralix::desk::fill
