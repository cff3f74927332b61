/*
 * Derives a printer's row in printers from its records. LatestRecordColumns names the columns
 * written from the latest record, and BindLatestRecord binds their values in that same order, so
 * the two must change together. BindLatestRecord also judges findings from the record's values.
 * RebuildPrinterRow reads the latest record and the printer's time span and rewrites the row from
 * them.
 */
#include "store/printer_row.h"

#include "records/printer_findings.h"

namespace pralix::desk {
namespace {

// Gives every field name in kDiagDataFieldNames order. The reading loop below relies on this
// order, taking field i from result column 5 + i.
QString ValueColumns() {
  QStringList names;
  for (const char* name : kDiagDataFieldNames) names += QString::fromLatin1(name);
  return names.join(QStringLiteral(", "));
}

}  // namespace

QStringList LatestRecordColumns() {
  QStringList columns;
  // Takes the fields from kPib onward, in the same order as the first loop in BindLatestRecord.
  for (int i = kPib; i < kDiagDataFieldCount; ++i) columns += QString::fromLatin1(kDiagDataFieldNames[i]);
  columns << QStringLiteral("last_record_id") << QStringLiteral("last_tested_at") << QStringLiteral("last_received_at")
          << QStringLiteral("tool_version") << QStringLiteral("client_address") << QStringLiteral("free_daily_reports")
          << QStringLiteral("articles") << QStringLiteral("clock_minutes") << QStringLiteral("free_daily_reports_low")
          << QStringLiteral("articles_high") << QStringLiteral("serial_unknown") << QStringLiteral("clock_off")
          << QStringLiteral("firmware_unknown") << QStringLiteral("findings");
  return columns;
}

void BindLatestRecord(QSqlQuery& query, const DiagRecord& record, qint64 recordId) {
  const PrinterFindings findings = JudgeValues(record.values);
  // Widens an optional int to an optional qint64, leaving an empty value empty.
  const auto optionalInt = [](const std::optional<int>& n) {
    return n ? std::optional<qint64>(*n) : std::optional<qint64>();
  };
  for (int i = kPib; i < kDiagDataFieldCount; ++i) query.addBindValue(Text(record.values[i]));
  query.addBindValue(qlonglong(recordId));
  query.addBindValue(NumberOrNull(record.testedAtMs));
  query.addBindValue(qlonglong(record.receivedAtMs));
  query.addBindValue(TextOrNull(record.toolVersion));
  query.addBindValue(Text(record.clientAddress));
  query.addBindValue(NumberOrNull(optionalInt(findings.freeDailyReports)));
  query.addBindValue(NumberOrNull(optionalInt(findings.articles)));
  query.addBindValue(NumberOrNull(optionalInt(findings.clockMinutes)));
  // Each flag is bound as 0 or 1, and the findings column gets their count.
  query.addBindValue(int(findings.freeDailyReportsLow));
  query.addBindValue(int(findings.articlesHigh));
  query.addBindValue(int(findings.serialUnknown));
  query.addBindValue(int(findings.clockOff));
  query.addBindValue(int(findings.firmwareUnknown));
  query.addBindValue(findings.count());
}

void RebuildPrinterRow(const SqlConnection& connection, const QString& ibfm) {
  // The latest the way the upsert picks it: the later time, and on a tie
  // the record stored last.
  QSqlQuery latest(connection.database());
  // Ordering by seen_at and then id, both descending, matches the way the upsert picks the latest
  // record.
  Prepare(latest, QStringLiteral("SELECT id, received_at, tested_at, tool_version, client_address, %1 FROM records"
                                 " WHERE ibfm = ? ORDER BY seen_at DESC, id DESC LIMIT 1")
                      .arg(ValueColumns()));
  latest.addBindValue(Text(ibfm));
  Execute(latest);
  // A printer with no records keeps its row as it is, and span and update are never run.
  if (!latest.next()) return;  // no records: nothing to follow
  DiagRecord record;
  const qint64 recordId = latest.value(0).toLongLong();
  record.receivedAtMs = latest.value(1).toLongLong();
  // A NULL tested_at leaves testedAtMs unset, just as it would be for a record sent without a
  // time.
  if (!latest.value(2).isNull()) record.testedAtMs = latest.value(2).toLongLong();
  record.toolVersion = latest.value(3).toString();
  record.clientAddress = latest.value(4).toString();
  for (int i = 0; i < kDiagDataFieldCount; ++i) record.values[i] = latest.value(5 + i).toString();
  latest.finish();

  QSqlQuery span(connection.database());
  Prepare(span, QStringLiteral("SELECT MIN(seen_at), MAX(seen_at) FROM records WHERE ibfm = ?"));
  span.addBindValue(Text(ibfm));
  Execute(span);
  // At least one record exists at this point, so the aggregate's single row holds values that are
  // not NULL.
  span.next();
  const qint64 firstSeen = span.value(0).toLongLong();
  const qint64 lastSeen = span.value(1).toLongLong();
  span.finish();

  QStringList assignments;
  for (const QString& column : LatestRecordColumns()) assignments += column + QStringLiteral(" = ?");
  QSqlQuery update(connection.database());
  // The SET list is built from LatestRecordColumns, so its placeholders line up with
  // BindLatestRecord. first_seen, last_seen and the ibfm key follow, bound in that order.
  Prepare(update, QStringLiteral("UPDATE printers SET %1, first_seen = ?, last_seen = ? WHERE ibfm = ?")
                      .arg(assignments.join(QStringLiteral(", "))));
  BindLatestRecord(update, record, recordId);
  update.addBindValue(qlonglong(firstSeen));
  update.addBindValue(qlonglong(lastSeen));
  update.addBindValue(Text(ibfm));
  Execute(update);
}

}  // namespace pralix::desk
