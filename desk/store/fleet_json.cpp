/*
 * Builds the indented JSON arrays for printers and records. Each becomes an object of its diag
 * fields, with the h6l field replaced by a "header" array of lines. Times are written in RFC 3339,
 * and absent values as JSON null.
 */
#include "store/fleet_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "records/printer_findings.h"
#include "records/utc_time.h"

namespace pralix::desk {
namespace {

// Every diag field goes out under its own name except kH6l, which is emitted as lines through
// HeaderLines instead.
QJsonObject ValuesObject(const DiagValues& values) {
  QJsonObject object;
  for (int i = 0; i < kDiagDataFieldCount; ++i)
    if (i != kH6l) object.insert(QLatin1String(kDiagDataFieldNames[i]), values[i]);
  object.insert(QStringLiteral("header"), QJsonArray::fromStringList(HeaderLines(values[kH6l])));
  return object;
}

// A missing day becomes JSON null rather than an empty string.
QJsonValue DayOrNull(const std::optional<QString>& day) { return day ? QJsonValue(*day) : QJsonValue(); }

}  // namespace

QByteArray PrintersJson(const std::vector<PrinterSummary>& printers) {
  QJsonArray array;
  for (const PrinterSummary& printer : printers) {
    QJsonObject object = ValuesObject(printer.values);
    object.insert(QStringLiteral("first_seen"), FormatRfc3339(printer.firstSeenMs));
    object.insert(QStringLiteral("last_seen"), FormatRfc3339(printer.lastSeenMs));
    // QJsonValue stores numbers as double, which is exact for counts up to 2^53.
    object.insert(QStringLiteral("records"), double(printer.recordCount));
    // An empty dealer code is written as null.
    object.insert(QStringLiteral("dealer"), printer.dealer.isEmpty() ? QJsonValue() : QJsonValue(printer.dealer));
    object.insert(QStringLiteral("free_z_45_on"), DayOrNull(printer.forecast.freeZ45On));
    object.insert(QStringLiteral("runs_out_on"), DayOrNull(printer.forecast.runsOutOn));
    array.append(object);
  }
  return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray RecordsJson(const std::vector<DiagRecord>& records) {
  QJsonArray array;
  for (const DiagRecord& record : records) {
    QJsonObject object = ValuesObject(record.values);
    // shownAtMs() returns the test's time when there is one, else the arrival time.
    object.insert(QStringLiteral("tested_at"), FormatRfc3339(record.shownAtMs()));
    object.insert(QStringLiteral("received_at"), FormatRfc3339(record.receivedAtMs));
    // Only a null version becomes null; an empty but non-null version is written as "".
    object.insert(QStringLiteral("version"), record.toolVersion.isNull() ? QJsonValue() : QJsonValue(record.toolVersion));
    array.append(object);
  }
  return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

}  // namespace pralix::desk
