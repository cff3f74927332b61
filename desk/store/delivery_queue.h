#pragma once
// The deliveries waiting to go out, as the delivery worker sees them: it
// claims the due ones with a lease, and after each attempt says how it went.
// Every call but claim names the lease's owner, so a desk whose lease was
// taken over (it stalled past the lease) changes nothing.

#include <QString>
#include <optional>
#include <vector>

#include "records/diag_record.h"
#include "store/sql_alert_store.h"

namespace pralix::desk {

// A delivery claimed, with its channel, its event and what the desk knows
// of the printer now.
struct ClaimedDelivery {
  qint64 id = 0;
  qint64 eventId = 0;
  int attempts = 0;  // made before this one
  qint64 queuedAtMs = 0;
  AlertChannel channel;
  QString type;
  QString finding;
  int days = 0;
  QString ibfm;
  QString dealer;
  QString beforeValue;
  QString afterValue;
  qint64 happenedAtMs = 0;
  QString pib;
  QString freeZ45On;
  QString runsOutOn;
  std::optional<DiagValues> values;
  std::optional<qint64> recordReceivedAtMs;
};

class DeliveryQueue {
 public:
  virtual ~DeliveryQueue() = default;
  // Up to limit pending deliveries due at nowMs whose lease is free or over,
  // of enabled channels, none while an earlier event to the same channel
  // for the same printer is still pending; leased to owner until leaseUntilMs.
  virtual std::vector<ClaimedDelivery> claim(const QString& owner, qint64 nowMs, qint64 leaseUntilMs, int limit) = 0;
  virtual void delivered(const ClaimedDelivery& delivery, const QString& owner, qint64 nowMs) = 0;
  virtual void retryLater(const ClaimedDelivery& delivery, const QString& owner, qint64 nowMs, qint64 nextAttemptMs,
                          const QString& error) = 0;
  virtual void giveUp(const ClaimedDelivery& delivery, const QString& owner, qint64 nowMs, const QString& error) = 0;
  // The receiver said the channel is gone (or it points at the desk): the
  // channel is disabled at once, the delivery stays pending.
  virtual void disableChannel(const ClaimedDelivery& delivery, const QString& owner, qint64 nowMs, const QString& reason) = 0;
  // Not attempted (the desk is stopping): back to the queue at once.
  virtual void release(const ClaimedDelivery& delivery, const QString& owner) = 0;
};

}  // namespace pralix::desk
