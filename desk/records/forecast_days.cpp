/*
 * Turns a forecast's two crossing times, and a filter's day count from now, into UTC days written
 * by FormatDay.
 */
#include "records/forecast_days.h"

#include "records/utc_time.h"

namespace pralix::desk {

ForecastDays DaysOf(const std::optional<FreeZForecast>& forecast) {
  if (!forecast) return {};
  return {FormatDay(forecast->reachesLimitMs), FormatDay(forecast->runsOutMs)};
}

QString RunsOutByDay(qint64 nowMs, int days) { return FormatDay(nowMs + qint64(days) * 24 * 60 * 60 * 1000); }

}  // namespace pralix::desk
