#pragma once
// The delivery queue over Qt SQL.  On PostgreSQL the claim locks the rows it
// takes with FOR UPDATE SKIP LOCKED, so desks on one database never take the
// same delivery; on SQLite the claim is one UPDATE, which the database runs
// alone.  Either way the claim is one statement: committed, or nothing.

#include <memory>

#include "store/delivery_queue.h"
#include "store/sql_connection.h"
#include "store/sql_dialect.h"

namespace pralix::desk {

class SqlDeliveryQueue : public DeliveryQueue {
 public:
  SqlDeliveryQueue(std::unique_ptr<SqlDialect> dialect, std::unique_ptr<SqlConnection> connection);

  std::vector<ClaimedDelivery> claim(const QString& owner, qint64 nowMs, qint64 leaseUntilMs, int limit) override;
  void delivered(const ClaimedDelivery& delivery, const QString& owner, qint64 nowMs) override;
  void retryLater(const ClaimedDelivery& delivery, const QString& owner, qint64 nowMs, qint64 nextAttemptMs,
                  const QString& error) override;
  void giveUp(const ClaimedDelivery& delivery, const QString& owner, qint64 nowMs, const QString& error) override;
  void disableChannel(const ClaimedDelivery& delivery, const QString& owner, qint64 nowMs, const QString& reason) override;
  void release(const ClaimedDelivery& delivery, const QString& owner) override;

 private:
  // Runs the statements in one write transaction.
  void inWriteTransaction(const std::function<void()>& body);

  std::unique_ptr<SqlDialect> dialect_;
  std::unique_ptr<SqlConnection> connection_;
};

// The queue on the database the URL names, on a connection of its own.
std::unique_ptr<DeliveryQueue> OpenDeliveryQueue(const DatabaseUrl& url, qint64 nowMs);

}  // namespace pralix::desk
