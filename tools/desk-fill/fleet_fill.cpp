/*
 * Builds the made-up fleet and hands it to a sink in three timed phases. First it plans each
 * printer and schedules every test. Then it turns each test, in receipt order, into a numbered
 * record sent in batches, while tracking what the store's upsert would keep per printer. Finally
 * it writes one row per printer, built from its latest record and its dealer, before calling
 * finish.
 */
#include "fleet_fill.h"

#include <chrono>

#include "fleet_records.h"
#include "printer_plan.h"

namespace pralix::desk::fill {
namespace {

constexpr size_t kRecordBatch = 20000;
constexpr size_t kPrinterBatch = 5000;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// What the store's upsert keeps of a printer's records so far.
struct Latest {
  // seenMs and id belong to the record that currently wins as latest; firstSeenMs, lastSeenMs and
  // count accumulate over every record.
  qint64 seenMs = 0;
  qint64 id = 0;
  const TestEvent* event = nullptr;
  qint64 firstSeenMs = 0;
  qint64 lastSeenMs = 0;
  qint64 count = 0;
};

void Count(Latest& latest, qint64 id, const TestEvent& event, qint64 seenMs) {
  // On the first record, count is 0, so all three fields take its time.
  if (latest.count == 0 || seenMs < latest.firstSeenMs) latest.firstSeenMs = seenMs;
  if (latest.count == 0 || seenMs >= latest.lastSeenMs) latest.lastSeenMs = seenMs;
  // Records arrive in receipt order, so with >= a later arrival at the same time wins the tie. The
  // assignment carries over the first and last times and the count, which keep accumulating.
  if (latest.count == 0 || seenMs >= latest.seenMs) latest = {seenMs, id, &event, latest.firstSeenMs, latest.lastSeenMs, latest.count};
  ++latest.count;
}

}  // namespace

QStringList DealerCodes(int n) {
  QStringList codes;
  // The code is padded to at least three digits: 7 gives "D007", 1000 gives "D1000".
  for (int i = 1; i <= n; ++i) codes += QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0'));
  return codes;
}

FillTimes FillFleet(const FleetShape& shape, FleetSink& sink, const std::function<void(double)>& progress) {
  FillTimes times;
  Clock::time_point start = Clock::now();
  const QStringList dealers = DealerCodes(shape.dealers);
  if (!dealers.isEmpty()) sink.addDealers(dealers, shape.startMs());
  std::vector<PrinterPlan> plans;
  plans.reserve(size_t(shape.printers));
  for (int p = 0; p < shape.printers; ++p) plans.push_back(PlanPrinter(shape.seed, p, shape.startMs(), shape.endMs));
  const std::vector<TestEvent> events = ScheduleTests(shape);
  // Each printer starts at endMs and takes the time of the test with ordinal 0.
  std::vector<qint64> firstTestMs(plans.size(), shape.endMs);
  for (const TestEvent& event : events)
    if (event.ordinal == 0) firstTestMs[size_t(event.printer)] = event.testedAtMs;
  times.scheduleSeconds = SecondsSince(start);

  start = Clock::now();
  std::vector<Latest> latest(plans.size());
  std::vector<NumberedRecord> batch;
  batch.reserve(kRecordBatch);
  qint64 id = 0;
  for (const TestEvent& event : events) {
    const size_t p = size_t(event.printer);
    // Ids start at 1 and follow receipt order, so the sink receives them ascending.
    batch.push_back({++id, MakeRecord(shape, plans[p], firstTestMs[p], event)});
    Count(latest[p], id, event, batch.back().record.shownAtMs());
    if (batch.size() == kRecordBatch) {
      sink.addRecords(batch);
      batch.clear();
      // Progress is reported only when a batch is full, never after the last partial batch.
      progress(double(id) / double(events.size()));
    }
  }
  if (!batch.empty()) sink.addRecords(batch);
  times.recordsSeconds = SecondsSince(start);

  start = Clock::now();
  std::vector<FleetPrinter> printers;
  for (size_t p = 0; p < plans.size(); ++p) {
    const Latest& last = latest[p];
    // This dereferences the latest event, so every printer must have at least one test.
    printers.push_back({MakeRecord(shape, plans[p], firstTestMs[p], *last.event), last.id, last.firstSeenMs,
                        last.lastSeenMs, last.count, dealers.isEmpty() ? QString() : dealers[int(p % dealers.size())]});
    // Printers are flushed every kPrinterBatch rows and at the last printer, so no partial batch
    // is left over.
    if (printers.size() == kPrinterBatch || p + 1 == plans.size()) {
      sink.addPrinters(printers);
      printers.clear();
    }
  }
  sink.finish();
  times.printersSeconds = SecondsSince(start);
  return times;
}

}  // namespace pralix::desk::fill
