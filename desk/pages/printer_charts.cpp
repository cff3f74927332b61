/*
 * Turns a printer's listed records into chart data: free Z counts with an optional dashed forecast
 * line and its two day markers, and clock differences in minutes. Each measured series is sorted
 * by time and paired with a horizontal reference level. Records whose value does not parse are
 * skipped, and every point is placed at the record's countedAtMs().
 */
#include "pages/printer_charts.h"

#include <algorithm>

#include "diagdata/value_judgement.h"
#include "records/utc_time.h"

namespace pralix::desk {
namespace {

// 365 days with no leap day; used only to cap how far the forecast stretches the axis.
constexpr qint64 kYearMs = 365LL * 24 * 60 * 60 * 1000;

std::vector<ChartPoint> Sorted(std::vector<ChartPoint> points) {
  // std::sort is not stable, so points with equal times may come out in either order.
  std::sort(points.begin(), points.end(), [](const ChartPoint& a, const ChartPoint& b) { return a.atMs < b.atMs; });
  return points;
}

}  // namespace

std::vector<FreeZPoint> FreeZPoints(const std::vector<ListedRecord>& records) {
  std::vector<FreeZPoint> points;
  for (const ListedRecord& record : records)
    if (const std::optional<int> freeZ = WholeInteger(record.values[kBpdi])) points.push_back({record.countedAtMs(), *freeZ});
  return points;
}

LineChart FreeZChart(const std::vector<ListedRecord>& records, const std::optional<FreeZForecast>& forecast) {
  LineChart chart;
  chart.id = QStringLiteral("chart-free-z");
  chart.title = QStringLiteral("Slobodni Z izveštaji kroz vreme / Free Z reports over time");
  chart.unit = QStringLiteral("Z");
  ChartSeries measured{QStringLiteral("Slobodnih Z / Free Z"), QStringLiteral("free-z"), LineStyle::Solid, true, {}};
  for (const FreeZPoint& point : FreeZPoints(records)) measured.points.push_back({point.atMs, double(point.freeZ)});
  measured.points = Sorted(std::move(measured.points));
  chart.levels.push_back({double(kMinFreeDailyReports), QStringLiteral("%1 Z").arg(kMinFreeDailyReports)});
  // Without a forecast, or with no measured point to anchor it, only the measured series is drawn
  // and fromMs and toMs keep LineChart's defaults.
  if (forecast && !measured.points.empty()) {
    const qint64 newest = measured.points.back().atMs;
    // The axis stops at the run-out day or kForecastChartYears past the newest record, whichever
    // comes first.
    const qint64 end = std::min(forecast->runsOutMs, newest + kForecastChartYears * kYearMs);
    chart.fromMs = measured.points.front().atMs;
    // If the forecast ran out before the newest record, end is earlier than newest; the max keeps
    // every measured point on the axis.
    chart.toMs = std::max(end, newest);
    // The dashed line runs from the fit window's start to end; if end is earlier, both of its
    // points sit at windowStartMs. valueAt gives each point's height.
    const qint64 lineEnd = std::max(end, forecast->windowStartMs);
    chart.series.push_back(measured);
    chart.series.push_back({QStringLiteral("Prognoza / Forecast"), QStringLiteral("forecast"), LineStyle::Dashed, false,
                            {{forecast->windowStartMs, forecast->valueAt(forecast->windowStartMs)},
                             {lineEnd, forecast->valueAt(lineEnd)}}});
    // A day off the axis is drawn at its edge, the arrow saying which way.
    const auto beyond = [&](qint64 ms) {
      // For example, when the axis is capped years before the run-out day, that marker reads "0 Z:
      // <day> →".
      return ms > chart.toMs ? QStringLiteral(" →") : ms < chart.fromMs ? QStringLiteral(" ←") : QString();
    };
    chart.markers.push_back({forecast->reachesLimitMs, QStringLiteral("%1 Z: %2%3")
                                                           .arg(QString::number(kMinFreeDailyReports),
                                                                FormatDay(forecast->reachesLimitMs), beyond(forecast->reachesLimitMs))});
    chart.markers.push_back(
        {forecast->runsOutMs, QStringLiteral("0 Z: %1%2").arg(FormatDay(forecast->runsOutMs), beyond(forecast->runsOutMs))});
    return chart;
  }
  chart.series.push_back(measured);
  return chart;
}

LineChart ClockChart(const std::vector<ListedRecord>& records) {
  LineChart chart;
  chart.id = QStringLiteral("chart-clock");
  chart.title = QStringLiteral("Razlika vremena kroz vreme, u minutima / Clock difference over time, in minutes");
  chart.unit = QStringLiteral("min");
  ChartSeries difference{QStringLiteral("Razlika vremena / Clock difference"), QStringLiteral("clock"), LineStyle::Solid,
                         true, {}};
  for (const ListedRecord& record : records)
    if (const std::optional<int> minutes = ClockDifferenceMinutes(record.values[kDiff]))
      difference.points.push_back({record.countedAtMs(), double(*minutes)});
  difference.points = Sorted(std::move(difference.points));
  chart.series.push_back(difference);
  // A single reference level at kMaxClockDifferenceMinutes; this chart has no forecast or markers.
  chart.levels.push_back({double(kMaxClockDifferenceMinutes), QStringLiteral("%1 min").arg(kMaxClockDifferenceMinutes)});
  return chart;
}

}  // namespace pralix::desk
