#include "store/delivery_fan_out.h"

#include "records/finding_names.h"
#include "store/sql_alert_store.h"

namespace pralix::desk {

qint64 FanOutDeliveries(const SqlConnection& connection, qint64 eventId, const QString& ibfm, const QString& dealer,
                        const QString& finding, int days, qint64 atMs) {
  // A rule's findings are a comma-separated list of names without commas or
  // LIKE wildcards; ",list," holds ",name," exactly when it names it.
  QSqlQuery queued = RunSql(connection, QStringLiteral(
      "INSERT INTO deliveries (event_id, channel_id, ibfm, next_attempt_at, queued_at)"
      " SELECT ?, alert_channels.id, ?, ?, ? FROM alert_channels"
      " WHERE alert_channels.disabled_at IS NULL"
      " AND (alert_channels.dealer IS NULL OR alert_channels.dealer = ?)"
      " AND EXISTS (SELECT 1 FROM alert_rules WHERE alert_rules.channel_id = alert_channels.id"
      " AND (',' || alert_rules.findings || ',') LIKE ?"
      " AND (? = 0 OR COALESCE(alert_rules.days, %1) = ?))"
      " ON CONFLICT (event_id, channel_id) DO NOTHING RETURNING id").arg(kDefaultFindingDays),
      {qlonglong(eventId), Text(ibfm), qlonglong(atMs), qlonglong(atMs), TextOrNull(dealer),
       Text(QStringLiteral("%,") + finding + QStringLiteral(",%")), days, days});
  qint64 count = 0;
  while (queued.next()) ++count;
  return count;
}

}  // namespace pralix::desk
