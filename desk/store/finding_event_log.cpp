#include "store/finding_event_log.h"

#include <QSqlQuery>

#include "store/delivery_fan_out.h"
#include "store/desk_store.h"

namespace pralix::desk {
namespace {

qint64 InsertEvent(const SqlConnection& connection, const FindingEvent& event) {
  QSqlQuery insert(connection.database());
  Prepare(insert, QStringLiteral("INSERT INTO finding_events (ibfm, dealer, type, finding, days, before_value,"
                                 " after_value, record_id, happened_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
  insert.addBindValue(Text(event.ibfm));
  insert.addBindValue(TextOrNull(event.dealer));
  insert.addBindValue(Text(event.type));
  insert.addBindValue(Text(event.finding));
  insert.addBindValue(event.days);
  insert.addBindValue(event.beforeValue ? Text(*event.beforeValue) : TextOrNull(QString()));
  insert.addBindValue(event.afterValue ? Text(*event.afterValue) : TextOrNull(QString()));
  insert.addBindValue(NumberOrNull(event.recordId));
  insert.addBindValue(qlonglong(event.happenedAtMs));
  Execute(insert);
  if (!insert.next()) throw StoreFailure(QStringLiteral("an event was written without an id"));
  return insert.value(0).toLongLong();
}

}  // namespace

qint64 AppendFindingEvent(const SqlConnection& connection, const FindingEvent& event) {
  const qint64 id = InsertEvent(connection, event);
  // One delivery for each channel whose rules hear the event, in the same
  // transaction: an event is never stored without them.
  FanOutDeliveries(connection, id, event.ibfm, event.dealer, event.finding, event.days, event.happenedAtMs);
  return id;
}

}  // namespace pralix::desk
