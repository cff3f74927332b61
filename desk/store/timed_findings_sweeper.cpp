/*
 * Runs SweepTimedFindings on a thread of its own. start launches run, which sweeps and then waits
 * one period or until stop sets stopping_ under the mutex and wakes it. A failed sweep drops its
 * connection, and the next sweep opens a fresh one. The destructor calls stop, which joins the
 * thread.
 */
#include "store/timed_findings_sweeper.h"

namespace pralix::desk {

TimedFindingsSweeper::TimedFindingsSweeper(ConnectionOpener open, Clock now, std::chrono::milliseconds period,
                                           FailureReport report)
    : open_(std::move(open)), now_(std::move(now)), period_(period), report_(std::move(report)) {}

TimedFindingsSweeper::~TimedFindingsSweeper() { stop(); }

void TimedFindingsSweeper::start() { thread_ = std::thread([this] { run(); }); }

void TimedFindingsSweeper::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void TimedFindingsSweeper::run() {
  MigratedConnection connection;  // opened, closed and opened again on this thread only
  for (;;) {
    sweepOnce(connection);
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate form returns true once stopping_ is set, so a stop during the wait ends the
    // loop at once. A stop during a sweep is seen when that sweep ends.
    if (wake_.wait_for(lock, period_, [this] { return stopping_; })) break;
  }
  // Closes the connection on this thread, before the thread ends.
  connection = MigratedConnection();
}

void TimedFindingsSweeper::sweepOnce(MigratedConnection& connection) {
  try {
    // Opened on first use, and again after a failure has reset it.
    if (!connection.connection) connection = open_();
    SweepTimedFindings(*connection.connection, *connection.dialect, now_());
  } catch (const StoreFailure& failure) {
    connection = MigratedConnection();
    report_(QStringLiteral("the findings sweep failed: %1").arg(failure.message()));
  }
}

}  // namespace pralix::desk
