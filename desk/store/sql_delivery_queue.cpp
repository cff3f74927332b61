/*
 * Keeps alert deliveries as a leased queue. claim marks up to limit due, pending deliveries with
 * the owner and a lease end, then reads back the rows holding that exact lease together with their
 * channel, finding event, printer and record. delivered, retryLater, giveUp and disableChannel
 * each change a delivery only while the same owner still holds its lease, and only then update its
 * channel, in one transaction; release drops the lease without counting an attempt. A delivery is
 * never claimed while an earlier event for the same channel and ibfm is still pending, so each
 * printer's deliveries on a channel go out in event order.
 */
#include "store/sql_delivery_queue.h"

#include "store/desk_store.h"
#include "store/migrated_connection.h"

namespace pralix::desk {
namespace {

QString NullableText(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// The claim: deliveries due, free and first in line for their channel and
// printer.  %1: the row locks PostgreSQL takes, empty on SQLite.
const char kClaim[] =
    "UPDATE deliveries SET lease_owner = ?, lease_until = ? WHERE id IN ("
    " SELECT d.id FROM deliveries d JOIN alert_channels c ON c.id = d.channel_id"
    " WHERE d.state = 'pending' AND d.next_attempt_at <= ?"
    " AND (d.lease_until IS NULL OR d.lease_until < ?) AND c.disabled_at IS NULL"
    " AND NOT EXISTS (SELECT 1 FROM deliveries e WHERE e.channel_id = d.channel_id AND e.ibfm = d.ibfm"
    " AND e.state = 'pending' AND e.event_id < d.event_id)"
    " ORDER BY d.next_attempt_at, d.id LIMIT ?%1)"
    " AND (lease_until IS NULL OR lease_until < ?)";

// Finds the rows just claimed by owner and exact lease end; LEFT JOINs leave the printer and
// record columns NULL when there is none.
const char kClaimed[] =
    "SELECT d.id, d.event_id, d.attempts, d.queued_at,"
    " c.id, c.name, c.kind, c.dealer, c.settings, c.secret, c.created_at,"
    " ev.type, ev.finding, ev.days, ev.ibfm, ev.dealer, ev.before_value, ev.after_value, ev.happened_at,"
    " p.pib, p.free_z_45_on, p.runs_out_on, r.received_at,"
    " r.ibfm, r.pib, r.fw, r.jx, r.tg, r.bpdi, r.plu, r.cp, r.diff, r.h6l"
    " FROM deliveries d JOIN alert_channels c ON c.id = d.channel_id"
    " JOIN finding_events ev ON ev.id = d.event_id"
    " LEFT JOIN printers p ON p.ibfm = ev.ibfm"
    " LEFT JOIN records r ON r.id = COALESCE(ev.record_id, p.last_record_id)"
    " WHERE d.lease_owner = ? AND d.lease_until = ? AND d.state = 'pending'"
    " ORDER BY d.event_id";

// Indexes follow kClaimed's column list.
ClaimedDelivery ClaimedOf(const QSqlQuery& q) {
  ClaimedDelivery d;
  d.id = q.value(0).toLongLong();
  d.eventId = q.value(1).toLongLong();
  d.attempts = q.value(2).toInt();
  d.queuedAtMs = q.value(3).toLongLong();
  d.channel.id = q.value(4).toLongLong();
  d.channel.name = q.value(5).toString();
  d.channel.kind = q.value(6).toString();
  d.channel.dealer = NullableText(q.value(7));
  d.channel.settings = q.value(8).toString();
  d.channel.secret = NullableText(q.value(9));
  d.channel.createdMs = q.value(10).toLongLong();
  d.type = q.value(11).toString();
  d.finding = q.value(12).toString();
  // A NULL days reads as 0.
  d.days = q.value(13).toInt();
  d.ibfm = q.value(14).toString();
  d.dealer = NullableText(q.value(15));
  d.beforeValue = NullableText(q.value(16));
  d.afterValue = NullableText(q.value(17));
  d.happenedAtMs = q.value(18).toLongLong();
  d.pib = NullableText(q.value(19));
  d.freeZ45On = NullableText(q.value(20));
  d.runsOutOn = NullableText(q.value(21));
  // A NULL received_at means no record was joined, so values stays unset; otherwise the record
  // columns from index 23 on fill it in order.
  if (!q.value(22).isNull()) {
    d.recordReceivedAtMs = q.value(22).toLongLong();
    DiagValues values;
    for (int i = 0; i < kDiagDataFieldCount; ++i) values[std::size_t(i)] = q.value(23 + i).toString();
    d.values = values;
  }
  return d;
}

}  // namespace

SqlDeliveryQueue::SqlDeliveryQueue(std::unique_ptr<SqlDialect> dialect, std::unique_ptr<SqlConnection> connection)
    : dialect_(std::move(dialect)), connection_(std::move(connection)) {}

void SqlDeliveryQueue::inWriteTransaction(const std::function<void()>& body) {
  connection_->execute(dialect_->beginWrite());
  try {
    body();
    connection_->execute(QStringLiteral("COMMIT"));
  } catch (...) {
    QSqlQuery rollback(connection_->database());
    rollback.exec(QStringLiteral("ROLLBACK"));
    throw;
  }
}

std::vector<ClaimedDelivery> SqlDeliveryQueue::claim(const QString& owner, qint64 nowMs, qint64 leaseUntilMs, int limit) {
  // Only PostgreSQL gets FOR UPDATE OF d SKIP LOCKED, so concurrent claimers pass over rows
  // another transaction holds locked; SQLite gets no clause.
  const bool postgresql = dialect_->driverName() == QLatin1String("QPSQL");
  const QString claim = QString::fromLatin1(kClaim).arg(postgresql ? QStringLiteral(" FOR UPDATE OF d SKIP LOCKED") : QString());
  RunSql(*connection_, claim,
         {Text(owner), qlonglong(leaseUntilMs), qlonglong(nowMs), qlonglong(nowMs), limit, qlonglong(nowMs)});
  // The UPDATE returns no rows, so the claimed rows are read back by owner and lease end.
  QSqlQuery claimed = RunSql(*connection_, QString::fromLatin1(kClaimed), {Text(owner), qlonglong(leaseUntilMs)});
  std::vector<ClaimedDelivery> deliveries;
  while (claimed.next()) deliveries.push_back(ClaimedOf(claimed));
  return deliveries;
}

void SqlDeliveryQueue::delivered(const ClaimedDelivery& delivery, const QString& owner, qint64 nowMs) {
  inWriteTransaction([&] {
    QSqlQuery done = RunSql(*connection_, QStringLiteral(
        "UPDATE deliveries SET state = 'delivered', attempts = attempts + 1, delivered_at = ?, last_error = NULL,"
        " lease_owner = NULL, lease_until = NULL WHERE id = ? AND lease_owner = ? RETURNING id"),
        {qlonglong(nowMs), qlonglong(delivery.id), Text(owner)});
    // No row means this owner no longer holds the lease, for instance because another claimer took
    // it after it expired, so neither the delivery nor the channel changes.
    if (!done.next()) return;
    done.finish();
    RunSql(*connection_, QStringLiteral("UPDATE alert_channels SET last_delivery_at = ?, last_error = NULL WHERE id = ?"),
           {qlonglong(nowMs), qlonglong(delivery.channel.id)});
  });
}

void SqlDeliveryQueue::retryLater(const ClaimedDelivery& delivery, const QString& owner, qint64 /*nowMs*/,
                                  qint64 nextAttemptMs, const QString& error) {
  inWriteTransaction([&] {
    // The delivery stays pending with next_attempt_at moved on, so claim picks it again only once
    // that time has come; the attempt is still counted.
    QSqlQuery failed = RunSql(*connection_, QStringLiteral(
        "UPDATE deliveries SET attempts = attempts + 1, next_attempt_at = ?, last_error = ?,"
        " lease_owner = NULL, lease_until = NULL WHERE id = ? AND lease_owner = ? RETURNING id"),
        {qlonglong(nextAttemptMs), Text(error), qlonglong(delivery.id), Text(owner)});
    if (!failed.next()) return;
    failed.finish();
    RunSql(*connection_, QStringLiteral("UPDATE alert_channels SET last_error = ? WHERE id = ?"),
           {Text(error), qlonglong(delivery.channel.id)});
  });
}

void SqlDeliveryQueue::giveUp(const ClaimedDelivery& delivery, const QString& owner, qint64 nowMs, const QString& error) {
  inWriteTransaction([&] {
    // Leaving 'pending' also lets the next event for the same channel and printer be claimed.
    QSqlQuery failed = RunSql(*connection_, QStringLiteral(
        "UPDATE deliveries SET state = 'given-up', attempts = attempts + 1, given_up_at = ?, last_error = ?,"
        " lease_owner = NULL, lease_until = NULL WHERE id = ? AND lease_owner = ? RETURNING id"),
        {qlonglong(nowMs), Text(error), qlonglong(delivery.id), Text(owner)});
    if (!failed.next()) return;
    failed.finish();
    RunSql(*connection_, QStringLiteral("UPDATE alert_channels SET last_error = ? WHERE id = ?"),
           {Text(error), qlonglong(delivery.channel.id)});
  });
}

void SqlDeliveryQueue::disableChannel(const ClaimedDelivery& delivery, const QString& owner, qint64 nowMs,
                                      const QString& reason) {
  inWriteTransaction([&] {
    // The delivery stays pending with its attempt counted; claim skips channels with disabled_at
    // set, so it waits while the channel stays disabled.
    QSqlQuery kept = RunSql(*connection_, QStringLiteral(
        "UPDATE deliveries SET attempts = attempts + 1, last_error = ?, lease_owner = NULL, lease_until = NULL"
        " WHERE id = ? AND lease_owner = ? RETURNING id"),
        {Text(reason), qlonglong(delivery.id), Text(owner)});
    if (!kept.next()) return;
    kept.finish();
    // COALESCE keeps the first disable time and reason of a channel already disabled, while
    // last_error always takes the new reason.
    RunSql(*connection_, QStringLiteral(
        "UPDATE alert_channels SET disabled_at = COALESCE(disabled_at, ?), disabled_reason = COALESCE(disabled_reason, ?),"
        " last_error = ? WHERE id = ?"),
        {qlonglong(nowMs), Text(reason), Text(reason), qlonglong(delivery.channel.id)});
  });
}

void SqlDeliveryQueue::release(const ClaimedDelivery& delivery, const QString& owner) {
  // Only the lease is cleared; attempts, state and next_attempt_at stay, so a due delivery can be
  // claimed again at once.
  RunSql(*connection_, QStringLiteral(
      "UPDATE deliveries SET lease_owner = NULL, lease_until = NULL WHERE id = ? AND lease_owner = ?"),
      {qlonglong(delivery.id), Text(owner)});
}

// Migrates on open and returns the queue behind the DeliveryQueue interface.
std::unique_ptr<DeliveryQueue> OpenDeliveryQueue(const DatabaseUrl& url, qint64 nowMs) {
  MigratedConnection opened = OpenMigratedConnection(url, nowMs);
  return std::make_unique<SqlDeliveryQueue>(std::move(opened.dialect), std::move(opened.connection));
}

}  // namespace pralix::desk
