#pragma once
// When a printer's fiscal memory will run out of daily (Z) reports, from
// the pace of its recent records: a least-squares line through the free-Z
// counts of the last 90 days before its newest record, where it crosses 45
// (the tool starts marking the count red) and 0 (no Z report possible).

#include <optional>
#include <vector>

#include <QtGlobal>

namespace pralix::desk {

inline constexpr int kForecastWindowDays = 90;
// Fewer days than this between the first and last point give no pace worth
// a date: a few tests on one afternoon say nothing about the weeks after.
inline constexpr int kMinForecastSpanDays = 3;
// The forecast is fitted to the points among a printer's newest records, as
// many as these: the printer page reads no more for its chart, and the
// printer's row keeps the forecast of the same records.
inline constexpr int kForecastRecords = 365;

// The days a forecast may name: a line that falls a hair a day crosses 0
// thousands of years on (or crossed 45 as long ago); its day is held to
// these ends, so that it is still a date written YYYY-MM-DD.
inline constexpr qint64 kEarliestForecastMs = 0;                // 1970-01-01
inline constexpr qint64 kLatestForecastMs = 253402214400000LL;  // 9999-12-31

struct FreeZPoint {
  qint64 atMs = 0;
  int freeZ = 0;
};

struct FreeZForecast {
  double perDay = 0;        // the line's slope, negative
  qint64 anchorMs = 0;      // the newest point's time
  double anchorValue = 0;   // the line's value there
  qint64 reachesLimitMs = 0;  // the line at kMinFreeDailyReports
  qint64 runsOutMs = 0;       // the line at 0
  qint64 windowStartMs = 0;   // the oldest point the line was fitted to

  double valueAt(qint64 ms) const;
};

// Nothing when the window holds fewer than two points, spans fewer than
// kMinForecastSpanDays, or the line does not fall.  Points in any order.
std::optional<FreeZForecast> ForecastFreeZ(const std::vector<FreeZPoint>& points);

}  // namespace pralix::desk
