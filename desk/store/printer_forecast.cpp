#include "store/printer_forecast.h"

#include <QStringList>
#include <vector>

#include "diagdata/value_judgement.h"

namespace pralix::desk {
namespace {

constexpr qint64 kWindowMs = qint64(kForecastWindowDays) * 24 * 60 * 60 * 1000;

QVariant DayOrNull(const std::optional<QString>& day) { return day ? QVariant(*day) : QVariant(QMetaType::fromType<QString>()); }

}  // namespace

PrinterForecast::PrinterForecast(const SqlConnection& connection)
    : recent_(connection.database()), update_(connection.database()) {
  recent_.setForwardOnly(true);
  Prepare(recent_, QStringLiteral("SELECT seen_at, bpdi FROM records WHERE ibfm = ? ORDER BY seen_at DESC, id DESC LIMIT ?"));
  // A row whose days stay is not written again: on PostgreSQL each written
  // row is a new version in every index of the table.
  Prepare(update_, QStringLiteral("UPDATE printers SET free_z_45_on = ?, runs_out_on = ? WHERE ibfm = ?"
                                  " AND NOT (COALESCE(free_z_45_on, '') = ? AND COALESCE(runs_out_on, '') = ?)"));
}

ForecastDays PrinterForecast::daysOf(const QString& ibfm) {
  recent_.addBindValue(Text(ibfm));
  recent_.addBindValue(kForecastRecords);
  Execute(recent_);
  std::vector<FreeZPoint> points;
  // Newest first: once a row is older than the window before the newest
  // readable count, no further row can be in it.
  while (recent_.next()) {
    const qint64 atMs = recent_.value(0).toLongLong();
    if (!points.empty() && atMs < points.front().atMs - kWindowMs) break;
    if (const std::optional<int> freeZ = WholeInteger(recent_.value(1).toString())) points.push_back({atMs, *freeZ});
  }
  recent_.finish();
  return DaysOf(ForecastFreeZ(points));
}

void PrinterForecast::writeDays(const QString& ibfm, const ForecastDays& days) {
  update_.addBindValue(DayOrNull(days.freeZ45On));
  update_.addBindValue(DayOrNull(days.runsOutOn));
  update_.addBindValue(Text(ibfm));
  update_.addBindValue(days.freeZ45On.value_or(QStringLiteral("")));
  update_.addBindValue(days.runsOutOn.value_or(QStringLiteral("")));
  Execute(update_);
  update_.finish();
}

void PrinterForecast::finish() {
  recent_.finish();
  update_.finish();
}

void FillEveryForecast(const SqlConnection& connection) {
  QStringList ibfms;
  {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    Prepare(query, QStringLiteral("SELECT ibfm FROM printers ORDER BY ibfm"));
    Execute(query);
    while (query.next()) ibfms += query.value(0).toString();
  }
  PrinterForecast forecast(connection);
  for (const QString& ibfm : ibfms) forecast.writeDays(ibfm, forecast.daysOf(ibfm));
}

}  // namespace pralix::desk
