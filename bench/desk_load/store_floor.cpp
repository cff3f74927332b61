/*
 * Times the desk store on its own, opened in this process from a database URL, with one record per
 * store call. MeasureStoreFloor stores records back to back and keeps only calls that lie wholly
 * inside the window after warmup. MeasureStoreFloorOnSchedule paces records on a fixed timetable
 * and measures each one from the moment it was due.
 */
#include "desk_load/store_floor.h"

#include <QDateTime>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "store/database_url.h"
#include "store/open_desk_store.h"

namespace pralix::bench {
namespace {

using Clock = std::chrono::steady_clock;

Clock::duration Seconds(double s) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); }
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::unique_ptr<desk::DeskStore> OpenStore(const QString& url) {
  QString error;
  const std::optional<desk::DatabaseUrl> parsed = desk::ParseDatabaseUrl(url, &error);
  return desk::OpenDeskStore(*parsed, QDateTime::currentMSecsSinceEpoch());
}

}  // namespace

LoadOutcome MeasureStoreFloor(IngestSource& source, const QString& url, double warmupSeconds, double seconds) {
  const std::unique_ptr<desk::DeskStore> store = OpenStore(url);
  const Clock::time_point from = Clock::now() + Seconds(warmupSeconds);
  const Clock::time_point to = from + Seconds(seconds);
  LoadOutcome outcome;
  outcome.seconds = seconds;
  // now was read after the previous store and before nextRecord, so each latency includes fetching
  // the record; a call that straddles from or to still runs but is not counted.
  for (Clock::time_point now = Clock::now(); now < to;) {
    const desk::DiagRecord record = source.nextRecord();
    const Clock::time_point start = now;
    store->store({record});
    now = Clock::now();
    if (start >= from && now <= to) {
      ++outcome.answered;
      outcome.latencyMs.push_back(Ms(now - start));
    }
  }
  return outcome;
}

LoadOutcome MeasureStoreFloorOnSchedule(IngestSource& source, const QString& url, double perSecond, double warmupSeconds,
                                        double seconds) {
  const std::unique_ptr<desk::DeskStore> store = OpenStore(url);
  const Clock::time_point start = Clock::now();
  // Example: perSecond 100, warmupSeconds 2 and seconds 10 give first 200 and total 1200, so 1000
  // records are counted.
  const long first = long(warmupSeconds * perSecond), total = long((warmupSeconds + seconds) * perSecond);
  LoadOutcome outcome;
  outcome.seconds = seconds;
  for (long k = 0; k < total; ++k) {
    const Clock::time_point due = start + Seconds(double(k) / perSecond);
    // If the previous store ran past this due time, sleep_until returns at once, so that lateness
    // shows up in this record's latency.
    std::this_thread::sleep_until(due);
    store->store({source.nextRecord()});
    if (k < first) continue;
    ++outcome.answered;
    outcome.latencyMs.push_back(Ms(Clock::now() - due));
  }
  return outcome;
}

}  // namespace pralix::bench
