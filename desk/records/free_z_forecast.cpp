/*
 * Fits a least-squares line to the free-Z counts within kForecastWindowDays of the newest point
 * and dates where it reaches kMinFreeDailyReports and 0. The slope per day is anchored at the
 * newest time, and valueAt reads the line back at any moment.
 */
#include "records/free_z_forecast.h"

#include <algorithm>
#include <cmath>

#include "diagdata/value_judgement.h"

namespace pralix::desk {
namespace {

constexpr double kDayMs = 24.0 * 60 * 60 * 1000;

}  // namespace

double FreeZForecast::valueAt(qint64 ms) const { return anchorValue + perDay * (double(ms - anchorMs) / kDayMs); }

std::optional<FreeZForecast> ForecastFreeZ(const std::vector<FreeZPoint>& points) {
  if (points.empty()) return std::nullopt;
  const qint64 newest =
      std::max_element(points.begin(), points.end(), [](const FreeZPoint& a, const FreeZPoint& b) { return a.atMs < b.atMs; })
          ->atMs;
  const qint64 windowStart = newest - qint64(kForecastWindowDays) * 24 * 60 * 60 * 1000;
  // Days before the newest point (0 or less), so the sums stay small.
  std::vector<std::pair<double, double>> xy;
  qint64 oldest = newest;
  for (const FreeZPoint& point : points) {
    if (point.atMs < windowStart) continue;
    xy.emplace_back(double(point.atMs - newest) / kDayMs, double(point.freeZ));
    oldest = std::min(oldest, point.atMs);
  }
  // Two points at least kMinForecastSpanDays apart also make sxx nonzero, so the division below is
  // defined.
  if (xy.size() < 2 || double(newest - oldest) < kMinForecastSpanDays * kDayMs) return std::nullopt;
  double meanX = 0, meanY = 0;
  for (const auto& [x, y] : xy) meanX += x, meanY += y;
  meanX /= double(xy.size());
  meanY /= double(xy.size());
  double sxy = 0, sxx = 0;
  for (const auto& [x, y] : xy) sxy += (x - meanX) * (y - meanY), sxx += (x - meanX) * (x - meanX);
  const double slope = sxy / sxx;
  // Negated so that a NaN slope is turned away too; a flat or rising line never reaches 0.
  if (!(slope < 0)) return std::nullopt;
  FreeZForecast forecast;
  forecast.perDay = slope;
  forecast.anchorMs = newest;
  // The line at x=0, the newest time: 100 free at -10 days and 90 at 0 give slope -1, means -5 and
  // 95, so 90.
  forecast.anchorValue = meanY - slope * meanX;
  forecast.windowStartMs = oldest;
  // With anchor 90 and slope -1, value 0 lands 90 days after the newest point; clamping before
  // rounding keeps a nearly flat line's date writable.
  const auto dayOfValue = [&](double value) {
    const double ms = double(newest) + (value - forecast.anchorValue) / slope * kDayMs;
    return qint64(std::llround(std::clamp(ms, double(kEarliestForecastMs), double(kLatestForecastMs))));
  };
  forecast.reachesLimitMs = dayOfValue(kMinFreeDailyReports);
  forecast.runsOutMs = dayOfValue(0);
  return forecast;
}

}  // namespace pralix::desk
