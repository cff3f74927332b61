// The forecast's days as the printer page shows them and the printer's row
// keeps them, and "runs out within N days" as the fleet reads it.

#include <cmath>

#include <gtest/gtest.h>

#include "records/fleet_filter.h"
#include "records/forecast_days.h"
#include "records/utc_time.h"

namespace pralix::desk {
namespace {

constexpr qint64 kDay = 24LL * 60 * 60 * 1000;
constexpr qint64 kMidnight = 1796774400000;  // 2026-12-09T00:00:00Z

std::vector<FreeZPoint> Line(qint64 newestMs, int newestFreeZ, double perDay) {
  std::vector<FreeZPoint> points;
  for (int day = 0; day <= 20; day += 10)
    points.push_back({newestMs - day * kDay, int(std::lround(newestFreeZ + perDay * day))});
  return points;
}

// Less than a ten-thousandth of a Z a day.
std::vector<FreeZPoint> Hair(qint64 newestMs, int freeZ) {
  return {{newestMs, freeZ}, {newestMs - 80 * kDay, freeZ}, {newestMs - 40 * kDay, freeZ + 1}, {newestMs - 39 * kDay, freeZ}};
}

TEST(DaysOfForecast, EachCrossingIsTheUtcDayItFallsOn) {
  const struct {
    const char* what;
    std::optional<FreeZForecast> forecast;
    std::optional<QString> freeZ45On;
    std::optional<QString> runsOutOn;
  } cases[] = {
      {"no forecast", std::nullopt, std::nullopt, std::nullopt},
      // One Z a day from 100 at 12:00: 45 on day 55, 0 on day 100, both at 12:00.
      {"noon", ForecastFreeZ(Line(kMidnight + kDay / 2, 100, 1)), "2027-02-02", "2027-03-19"},
      // The last millisecond of a day is that day; the next one is the next day.
      {"a day's last millisecond", ForecastFreeZ(Line(kMidnight - 1, 45, 1)), "2026-12-08", "2027-01-22"},
      {"a day's first millisecond", ForecastFreeZ(Line(kMidnight, 45, 1)), "2026-12-09", "2027-01-23"},
      // Under 45 already: the line crossed 45 before the newest test.
      {"45 passed", ForecastFreeZ(Line(kMidnight, 30, 1)), "2026-11-24", "2027-01-08"},
      // A line that falls a hair a day is held to the last day a date can
      // name, and one that crossed 45 ages ago to the first.
      {"thousands of years on", ForecastFreeZ(Hair(kMidnight + kDay / 2, 3000)), "9999-12-31", "9999-12-31"},
      {"crossed 45 ages ago", ForecastFreeZ(Hair(kMidnight + kDay / 2, 10)), "1970-01-01", "2386-02-16"},
  };
  for (const auto& c : cases) {
    if (c.freeZ45On) {
      ASSERT_TRUE(c.forecast) << c.what;
    }
    const ForecastDays days = DaysOf(c.forecast);
    EXPECT_EQ(days.freeZ45On, c.freeZ45On) << c.what;
    EXPECT_EQ(days.runsOutOn, c.runsOutOn) << c.what;
    if (c.forecast) {
      EXPECT_EQ(*days.runsOutOn, FormatDay(c.forecast->runsOutMs)) << c.what;
    }
  }
}

TEST(RunsOutByDay, CountsWholeUtcDaysFromToday) {
  EXPECT_EQ(RunsOutByDay(kMidnight, 1), QStringLiteral("2026-12-10"));
  EXPECT_EQ(RunsOutByDay(kMidnight - 1, 1), QStringLiteral("2026-12-09"));
  EXPECT_EQ(RunsOutByDay(kMidnight + kDay - 1, 90), QStringLiteral("2027-03-09"));
  EXPECT_EQ(RunsOutByDay(kMidnight, kMaxRunsOutWithinDays), QStringLiteral("2036-12-06"));
}

TEST(RunsOutWithinDays, AWholeNumberFrom1To3650ElseSaidSo) {
  const struct {
    const char* query;
    std::optional<int> days;
    bool unreadable;
  } cases[] = {
      {"", std::nullopt, false},
      {"runs_out_within_days=", std::nullopt, false},  // an empty form field
      {"runs_out_within_days=1", 1, false},
      {"runs_out_within_days=90&q=AG", 90, false},
      {"runs_out_within_days=3650", 3650, false},
      {"runs_out_within_days=0", std::nullopt, true},
      {"runs_out_within_days=3651", std::nullopt, true},
      {"runs_out_within_days=-5", std::nullopt, true},
      {"runs_out_within_days=1.5", std::nullopt, true},
      {"runs_out_within_days=+7", std::nullopt, true},
      {"runs_out_within_days=ninety", std::nullopt, true},
      {"runs_out_within_days=99999999999999999999", std::nullopt, true},
      {"runs_out_within_days", std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseFleetFilter(c.query).runsOutWithinDays, c.days) << c.query;
    EXPECT_EQ(RunsOutWithinUnreadable(c.query), c.unreadable) << c.query;
  }
  FleetFilter filter;
  filter.runsOutWithinDays = 30;
  filter.sort = FleetColumn::RunsOutOn;
  EXPECT_EQ(FleetQuery(filter), QByteArray("runs_out_within_days=30&sort=runs_out_on"));
  EXPECT_EQ(ParseFleetFilter(FleetQuery(filter)), filter);
}

}  // namespace
}  // namespace pralix::desk
