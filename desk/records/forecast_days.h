#pragma once
// A forecast as the days it names: the UTC day the line crosses 45 free Z
// and the day it crosses 0, written YYYY-MM-DD.  The printer page shows
// these and the printer's row keeps them (free_z_45_on, runs_out_on), so
// the page and the fleet agree to the day.

#include <QString>
#include <optional>

#include "records/free_z_forecast.h"

namespace pralix::desk {

struct ForecastDays {
  std::optional<QString> freeZ45On;  // nothing: no forecast
  std::optional<QString> runsOutOn;

  bool operator==(const ForecastDays&) const = default;
};

// The UTC calendar day of each crossing, as FormatDay writes it; nothing for
// both without a forecast.
ForecastDays DaysOf(const std::optional<FreeZForecast>& forecast);

// "Runs out within N days" as the last day it takes, YYYY-MM-DD: the UTC
// day N days after nowMs's.  A forecast that ran out already is within it.
QString RunsOutByDay(qint64 nowMs, int days);

}  // namespace pralix::desk
