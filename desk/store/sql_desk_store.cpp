/*
 * Stores batches of diagnostic records and keeps one summary row per printer, through statements
 * prepared on the first store() and reused after that. A batch runs in one write transaction:
 * beginWrite, the shared printer-dealer lock, then storeOne for each record. storeOne inserts the
 * record by its idempotency key and, only when the insert happens, calls updatePrinter to upsert
 * the printer, hand a first sighting to the dealer and run the stored-record steps. Any failure
 * rolls the whole batch back. The reads prepare fresh queries each time.
 */
#include "store/sql_desk_store.h"

#include <QStringList>
#include <QVariant>

#include "store/fleet_filter_sql.h"
#include "store/printer_row.h"

namespace pralix::desk {
namespace {

// The names come in kDiagDataFieldNames order; storeOne binds record.values and ValuesAt reads
// them in that same order.
QString ValueColumns() {
  QStringList names;
  for (const char* name : kDiagDataFieldNames) names += QString::fromLatin1(name);
  return names.join(QStringLiteral(", "));
}

// Placeholders(3) gives "?, ?, ?"; a count of 0 gives an empty string.
QString Placeholders(int count) {
  QStringList marks;
  for (int i = 0; i < count; ++i) marks += QStringLiteral("?");
  return marks.join(QStringLiteral(", "));
}

// One statement for both databases: a new printer is inserted; a known one
// counts the record, widens first/last seen, and takes the record's values
// only when the record is not older than the one it has (a late resend of
// an old test must not replace a newer one).  A record's time is
// CountedAtMs: a test time past the arrival counts as the arrival.  The
// count it returns is 1 for a printer seen for the first time.
QString UpsertPrinterStatement() {
  // The bind order in updatePrinter must follow this statement: ibfm, then BindLatestRecord's
  // values for these columns, then first_seen and last_seen.
  const QStringList latest = LatestRecordColumns();
  QStringList updates = {
      QStringLiteral("record_count = printers.record_count + 1"),
      QStringLiteral("first_seen = CASE WHEN excluded.first_seen < printers.first_seen"
                     " THEN excluded.first_seen ELSE printers.first_seen END"),
      QStringLiteral("last_seen = CASE WHEN excluded.last_seen >= printers.last_seen"
                     " THEN excluded.last_seen ELSE printers.last_seen END"),
  };
  // The right-hand printers.last_seen is the row's old value, so last_seen and every latest column
  // decide alike. With a stored last_seen of 1000, a record at 1000 takes over the values and one
  // at 900 keeps the old ones.
  for (const QString& column : latest)
    updates += QStringLiteral("%1 = CASE WHEN excluded.last_seen >= printers.last_seen THEN excluded.%1 ELSE printers.%1 END")
                   .arg(column);
  // RETURNING gives 1 for an insert and the raised count (2 or more) for an update.
  return QStringLiteral("INSERT INTO printers (ibfm, %1, first_seen, last_seen, record_count) VALUES (?, %2, ?, ?, 1)"
                        " ON CONFLICT (ibfm) DO UPDATE SET %3 RETURNING record_count")
      .arg(latest.join(QStringLiteral(", ")), Placeholders(int(latest.size())), updates.join(QStringLiteral(", ")));
}

// Reads kDiagDataFieldCount columns, starting at column `first`.
DiagValues ValuesAt(const QSqlQuery& query, int first) {
  DiagValues values;
  for (int i = 0; i < kDiagDataFieldCount; ++i) values[i] = query.value(first + i).toString();
  return values;
}

}  // namespace

SqlDeskStore::SqlDeskStore(std::unique_ptr<SqlDialect> dialect, std::unique_ptr<SqlConnection> connection)
    : dialect_(std::move(dialect)), connection_(std::move(connection)) {}

// Releases the prepared statements, the dealer and the steps while the connection they were made
// on still exists.
SqlDeskStore::~SqlDeskStore() {
  insertRecord_.reset();
  bodyOfKey_.reset();
  upsertPrinter_.reset();
  firstSight_.reset();
  steps_.clear();
}

std::vector<StoreOutcome> SqlDeskStore::store(const std::vector<DiagRecord>& records) {
  // All of these are prepared together, so one null check covers them all.
  if (!insertRecord_) {
    insertRecord_ = std::make_unique<QSqlQuery>(connection_->database());
    Prepare(*insertRecord_,
            QStringLiteral("INSERT INTO records (idempotency_key, received_at, tested_at, seen_at, client_address,"
                           " tool_version, raw_body, %1) VALUES (?, ?, ?, ?, ?, ?, ?, %2)"
                           " ON CONFLICT (idempotency_key) DO NOTHING RETURNING id")
                .arg(ValueColumns(), Placeholders(kDiagDataFieldCount)));
    bodyOfKey_ = std::make_unique<QSqlQuery>(connection_->database());
    Prepare(*bodyOfKey_, QStringLiteral("SELECT raw_body FROM records WHERE idempotency_key = ?"));
    upsertPrinter_ = std::make_unique<QSqlQuery>(connection_->database());
    Prepare(*upsertPrinter_, UpsertPrinterStatement());
    firstSight_ = std::make_unique<FirstSightDealer>(*connection_);
    steps_ = MakeStoredRecordSteps(*connection_, *dialect_);
  }
  std::vector<StoreOutcome> outcomes;
  outcomes.reserve(records.size());
  // The dialect's lock statements must come right after beginWrite.
  connection_->execute(dialect_->beginWrite());
  try {
    // Shared (false): a batch may see a printer for the first time, so it waits for any
    // transaction that moves printers between dealers.
    for (const QString& lock : dialect_->lockPrinterDealers(false)) connection_->execute(lock);
    // There is one outcome per record, in input order.
    for (const DiagRecord& record : records) outcomes.push_back(storeOne(record));
    connection_->execute(QStringLiteral("COMMIT"));
  } catch (...) {
    // Every prepared statement is finished first, so none is left active during the rollback. The
    // rollback's own result is ignored, and the original exception is rethrown.
    insertRecord_->finish();
    bodyOfKey_->finish();
    upsertPrinter_->finish();
    firstSight_->finish();
    for (auto& step : steps_) step->finish();
    QSqlQuery rollback(connection_->database());
    rollback.exec(QStringLiteral("ROLLBACK"));
    throw;
  }
  return outcomes;
}

StoreOutcome SqlDeskStore::storeOne(const DiagRecord& record) {
  QSqlQuery& insert = *insertRecord_;
  // These binds follow the INSERT's column list. seen_at takes countedAtMs, the same time that
  // updatePrinter uses.
  insert.addBindValue(TextOrNull(record.idempotencyKey));
  insert.addBindValue(qlonglong(record.receivedAtMs));
  insert.addBindValue(NumberOrNull(record.testedAtMs));
  insert.addBindValue(qlonglong(record.countedAtMs()));
  insert.addBindValue(Text(record.clientAddress));
  insert.addBindValue(TextOrNull(record.toolVersion));
  insert.addBindValue(record.rawBody);
  for (const QString& value : record.values) insert.addBindValue(Text(value));
  Execute(insert);
  // On a key conflict, DO NOTHING returns no row, so next() is false and no id is read.
  const bool inserted = insert.next();
  const qint64 id = inserted ? insert.value(0).toLongLong() : 0;
  // Finishing the statement frees it for the next record's binds.
  insert.finish();
  if (inserted) {
    updatePrinter(record, id);
    return StoreOutcome::Stored;
  }
  // The key is taken: by this very body (a resend) or by another record.
  QSqlQuery& earlier = *bodyOfKey_;
  earlier.addBindValue(record.idempotencyKey);
  Execute(earlier);
  const bool found = earlier.next();
  const QByteArray body = found ? earlier.value(0).toByteArray() : QByteArray();
  earlier.finish();
  // If the key is neither new nor found, the record throws, and store() rolls back the whole
  // batch.
  if (!found) throw StoreFailure(QStringLiteral("a record was neither stored nor found by its key"));
  // For the same key, an identical raw body is a resend (AlreadyStored); a body that differs in
  // even one byte is a KeyConflict.
  return body == record.rawBody ? StoreOutcome::AlreadyStored : StoreOutcome::KeyConflict;
}

void SqlDeskStore::updatePrinter(const DiagRecord& record, qint64 recordId) {
  // The steps run before and after the upsert, inside the batch's transaction.
  for (auto& step : steps_) step->beforePrinterUpdate(record);
  QSqlQuery& upsert = *upsertPrinter_;
  upsert.addBindValue(Text(record.values[kIbfm]));
  BindLatestRecord(upsert, record, recordId);
  upsert.addBindValue(qlonglong(record.countedAtMs()));  // first_seen
  upsert.addBindValue(qlonglong(record.countedAtMs()));  // last_seen
  Execute(upsert);
  // A returned count of 1 means the upsert inserted the row.
  const bool firstRecord = upsert.next() && upsert.value(0).toLongLong() == 1;
  upsert.finish();
  // The dealer receives the arrival time, not the counted time.
  if (firstRecord) firstSight_->give(record.values[kIbfm], record.values[kPib], record.receivedAtMs);
  for (auto& step : steps_) step->afterPrinterUpdate(record, recordId);
}

std::vector<PrinterSummary> SqlDeskStore::printers() {
  QSqlQuery query(connection_->database());
  query.setForwardOnly(true);
  Prepare(query, QStringLiteral("SELECT %1 FROM printers ORDER BY ibfm").arg(PrinterColumns()));
  Execute(query);
  std::vector<PrinterSummary> printers;
  while (query.next()) printers.push_back(PrinterAt(query));
  return printers;
}

std::vector<DiagRecord> SqlDeskStore::recordsOf(const QString& ibfm) {
  QSqlQuery query(connection_->database());
  query.setForwardOnly(true);
  // The values come first and the other columns start at index kDiagDataFieldCount, matching the
  // reads below. Rows are oldest first, with id breaking ties of equal seen_at.
  Prepare(query, QStringLiteral("SELECT %1, raw_body, received_at, tested_at, client_address, idempotency_key,"
                                " tool_version FROM records WHERE ibfm = ? ORDER BY seen_at, id")
                     .arg(ValueColumns()));
  query.addBindValue(Text(ibfm));
  Execute(query);
  std::vector<DiagRecord> records;
  while (query.next()) {
    DiagRecord record;
    record.values = ValuesAt(query, 0);
    int column = kDiagDataFieldCount;
    record.rawBody = query.value(column++).toByteArray();
    record.receivedAtMs = query.value(column++).toLongLong();
    const QVariant testedAt = query.value(column++);
    // A NULL tested_at leaves testedAtMs unset.
    if (!testedAt.isNull()) record.testedAtMs = testedAt.toLongLong();
    record.clientAddress = query.value(column++).toString();
    record.idempotencyKey = query.value(column++).toString();
    record.toolVersion = query.value(column++).toString();
    records.push_back(std::move(record));
  }
  return records;
}

qint64 SqlDeskStore::recordCount() {
  QSqlQuery query(connection_->database());
  Prepare(query, QStringLiteral("SELECT COUNT(*) FROM records"));
  Execute(query);
  // If no row comes back, the count is 0.
  return query.next() ? query.value(0).toLongLong() : 0;
}

}  // namespace pralix::desk
