#pragma once
// The delivery worker on a thread of its own, with a database connection of
// its own, beside the ingest writer: a slow receiver never holds up an
// answer to a record.  It looks for due deliveries every second, at once
// again while it finds some.  stop(): the send under way finishes (10 s at
// most), what is claimed but not sent goes back to the queue.

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "alerts/delivery_worker.h"

namespace pralix::desk {

class DeliveryThread {
 public:
  using QueueOpener = std::function<std::unique_ptr<DeliveryQueue>()>;
  using Report = std::function<void(const QString&)>;

  DeliveryThread(QueueOpener openQueue, std::unique_ptr<AlertTransport> transport, DeliveryWorkerSettings settings,
                 std::function<qint64()> clock, Report report, int pollMs = 1000);
  ~DeliveryThread();
  DeliveryThread(const DeliveryThread&) = delete;
  DeliveryThread& operator=(const DeliveryThread&) = delete;

  void start();
  void stop();

 private:
  void run();
  bool stopping();
  // Waits pollMs, or less when stopped.
  void pause();

  QueueOpener openQueue_;
  std::unique_ptr<AlertTransport> transport_;
  DeliveryWorkerSettings settings_;
  std::function<qint64()> clock_;
  Report report_;
  int pollMs_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace pralix::desk
