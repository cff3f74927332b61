#pragma once
// The thread that runs the sweep of the findings time brings (not-seen,
// runs-out-soon) beside the ingest: at start and then every period, on its
// own connection opened on its thread.  A sweep that fails (the database
// went away) is reported and the connection opened again at the next one;
// nothing of a failed sweep is written.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "store/migrated_connection.h"
#include "store/timed_findings_sweep.h"

namespace pralix::desk {

class TimedFindingsSweeper {
 public:
  using ConnectionOpener = std::function<MigratedConnection()>;  // throws StoreFailure
  using Clock = std::function<qint64()>;                          // milliseconds since 1970 UTC
  // A failed sweep, as one line; called on the sweeper's thread.
  using FailureReport = std::function<void(const QString&)>;

  TimedFindingsSweeper(ConnectionOpener open, Clock now, std::chrono::milliseconds period, FailureReport report);
  ~TimedFindingsSweeper();
  TimedFindingsSweeper(const TimedFindingsSweeper&) = delete;
  TimedFindingsSweeper& operator=(const TimedFindingsSweeper&) = delete;

  void start();
  // Ends the thread after the sweep under way, if any.
  void stop();

 private:
  void run();
  void sweepOnce(MigratedConnection& connection);

  ConnectionOpener open_;
  Clock now_;
  std::chrono::milliseconds period_;
  FailureReport report_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pralix::desk
