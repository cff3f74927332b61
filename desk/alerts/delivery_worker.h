#pragma once
// The delivery worker's rounds: claim the deliveries that are due, send each
// once, and write what came of it: delivered, tried again later (pauses from
// 5 s to 1 h), given up after 24 h, or the channel disabled (410 Gone).
// One round is a plain call, so the tests run it under a clock they set;
// delivery_thread.h runs rounds on a thread of their own.

#include <QString>
#include <functional>

#include "alerts/channel_send.h"
#include "store/delivery_queue.h"

namespace pralix::desk {

struct DeliveryWorkerSettings {
  QString owner;        // this desk's lease owner: unique among the desks
  QString publicUrl;
  DeskAddresses desk;
  int batch = 10;
  // Long enough for a batch of sends that each take their full 10 s.
  qint64 leaseMs = 5 * 60'000;
};

class DeliveryWorker {
 public:
  DeliveryWorker(DeliveryQueue& queue, AlertTransport& transport, DeliveryWorkerSettings settings,
                 std::function<qint64()> clock, std::function<bool()> stopping = [] { return false; });

  // One round; the number of deliveries claimed (0: nothing is due).
  int runRound();

 private:
  void attempt(const ClaimedDelivery& delivery);

  DeliveryQueue& queue_;
  AlertTransport& transport_;
  DeliveryWorkerSettings settings_;
  std::function<qint64()> clock_;
  std::function<bool()> stopping_;
};

// The event a claimed delivery carries, as it goes out.
AlertEvent EventOf(const ClaimedDelivery& delivery);

}  // namespace pralix::desk
