/*
 * Runs DeliveryWorker rounds on one background thread until stop is called. It opens the queue on
 * first use and opens it again after a store failure. The stop flag and the condition variable are
 * shared between the caller and the thread under one mutex. The worker also checks that flag
 * between sends.
 */
#include "alerts/delivery_thread.h"

#include "store/desk_store.h"

namespace pralix::desk {

DeliveryThread::DeliveryThread(QueueOpener openQueue, std::unique_ptr<AlertTransport> transport,
                               DeliveryWorkerSettings settings, std::function<qint64()> clock, Report report, int pollMs)
    : openQueue_(std::move(openQueue)), transport_(std::move(transport)), settings_(std::move(settings)),
      clock_(std::move(clock)), report_(std::move(report)), pollMs_(pollMs) {}

// Stopping in the destructor joins the thread before the members that run() uses are destroyed.
DeliveryThread::~DeliveryThread() { stop(); }

// run() uses this object's members, so the object must outlive the thread; stop() ensures that by
// joining.
void DeliveryThread::start() { thread_ = std::thread([this] { run(); }); }

void DeliveryThread::stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // joinable is false when start was never called, so stopping an unstarted thread only sets the
  // flag.
  if (thread_.joinable()) thread_.join();
}

bool DeliveryThread::stopping() {
  std::lock_guard lock(mutex_);
  return stop_;
}

void DeliveryThread::pause() {
  std::unique_lock lock(mutex_);
  // Returns early when stop sets the flag and notifies. The predicate also catches a stop that
  // came before the wait began.
  wake_.wait_for(lock, std::chrono::milliseconds(pollMs_), [this] { return stop_; });
}

void DeliveryThread::run() {
  std::unique_ptr<DeliveryQueue> queue;
  QString lastProblem;
  while (!stopping()) {
    int claimed = 0;
    try {
      if (!queue) queue = openQueue_();
      DeliveryWorker worker(*queue, *transport_, settings_, clock_, [this] { return stopping(); });
      claimed = worker.runRound();
      lastProblem.clear();
    } catch (const StoreFailure& failure) {
      // The database went away: a new connection on the next round; the
      // leases of what this round held run out and the deliveries return.
      queue.reset();
      // The same failure repeated round after round is reported once, until a good round clears
      // lastProblem.
      if (failure.message() != lastProblem) report_(QStringLiteral("alert delivery: ") + failure.message());
      lastProblem = failure.message();
    }
    // A round that claimed anything is followed at once by another; only an empty or failed round
    // waits.
    if (claimed == 0) pause();
  }
}

}  // namespace pralix::desk
