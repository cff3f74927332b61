/*
 * Each round claims up to batch due deliveries under this desk's owner name, with a lease ending
 * leaseMs from now. It tries each one once through SendToChannel and writes the outcome back to
 * the queue. The outcome is one of: delivered, channel disabled, retried at the scheduled time, or
 * given up. Every write to the queue passes the owner along with the delivery.
 */
#include "alerts/delivery_worker.h"

#include "alerts/retry_schedule.h"
#include "alerts/webhook_signature.h"

namespace pralix::desk {

// Copies the claimed row into an AlertEvent field by field. Any field the payload reads has to be
// copied here, or the webhook carries its default.
AlertEvent EventOf(const ClaimedDelivery& delivery) {
  AlertEvent event;
  event.id = delivery.eventId;
  event.type = delivery.type;
  event.finding = delivery.finding;
  event.days = delivery.days;
  event.ibfm = delivery.ibfm;
  event.pib = delivery.pib;
  event.dealer = delivery.dealer;
  event.beforeValue = delivery.beforeValue;
  event.afterValue = delivery.afterValue;
  event.values = delivery.values;
  event.freeZ45On = delivery.freeZ45On;
  event.runsOutOn = delivery.runsOutOn;
  event.recordReceivedAtMs = delivery.recordReceivedAtMs;
  event.happenedAtMs = delivery.happenedAtMs;
  return event;
}

DeliveryWorker::DeliveryWorker(DeliveryQueue& queue, AlertTransport& transport, DeliveryWorkerSettings settings,
                               std::function<qint64()> clock, std::function<bool()> stopping)
    : queue_(queue), transport_(transport), settings_(std::move(settings)), clock_(std::move(clock)),
      stopping_(std::move(stopping)) {}

int DeliveryWorker::runRound() {
  const qint64 now = clock_();
  const std::vector<ClaimedDelivery> claimed = queue_.claim(settings_.owner, now, now + settings_.leaseMs, settings_.batch);
  for (const ClaimedDelivery& delivery : claimed) {
    // A stopping desk sends nothing more: what it holds goes back at once,
    // for the next desk (or this one, restarted) to take.
    if (stopping_()) queue_.release(delivery, settings_.owner);
    else attempt(delivery);
  }
  return int(claimed.size());
}

void DeliveryWorker::attempt(const ClaimedDelivery& delivery) {
  // The clock is read before the send and read again after it, because a send can take its full
  // timeout. The results are stamped with the later time.
  const SendContext context{settings_.publicUrl, settings_.desk, clock_()};
  const SendOutcome outcome = SendToChannel(delivery.channel, EventOf(delivery), WebhookIdOfEvent(delivery.eventId),
                                            context, transport_);
  const qint64 now = clock_();
  switch (outcome.kind) {
    case SendOutcome::Kind::Delivered: queue_.delivered(delivery, settings_.owner, now); return;
    case SendOutcome::Kind::ChannelGone: queue_.disableChannel(delivery, settings_.owner, now, outcome.error); return;
    case SendOutcome::Kind::Failed: break;
  }
  // NextAttemptAt gets attempts + 1. With delivery.attempts at 2 it gets 3, so the pause is 20 s
  // (5, 10, 20). When that time falls past 24 h after queuedAtMs, the delivery is given up
  // instead.
  const std::optional<qint64> next = NextAttemptAt(delivery.attempts + 1, delivery.queuedAtMs, now);
  if (next) queue_.retryLater(delivery, settings_.owner, now, *next, outcome.error);
  else queue_.giveUp(delivery, settings_.owner, now, outcome.error);
}

}  // namespace pralix::desk
