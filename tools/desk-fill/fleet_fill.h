#pragma once
// Fills a sink with a made-up fleet: its dealers, its tests scheduled, each
// made into the record the desk would have stored, in the order it would
// have received them, then the printers' rows as its store would have left
// them, printer p assigned to dealer p mod N (so each holds as many, give or
// take one, and a mix of models).

#include <QStringList>
#include <functional>

#include "fleet_schedule.h"
#include "fleet_sink.h"

namespace pralix::desk::fill {

struct FillTimes {
  double scheduleSeconds = 0;
  double recordsSeconds = 0;
  double printersSeconds = 0;
};

// "D001", "D002", ...: the codes of n made-up dealers, three digits at least.
QStringList DealerCodes(int n);

// progress gets the share of records written (0 to 1) now and then.
FillTimes FillFleet(const FleetShape& shape, FleetSink& sink, const std::function<void(double)>& progress);

}  // namespace pralix::desk::fill
