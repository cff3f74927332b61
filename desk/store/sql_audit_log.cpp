#include "store/sql_audit_log.h"

#include <QSqlQuery>
#include <algorithm>

namespace pralix::desk {

void SqlAuditLog::append(const AuditEntry& entry) {
  QSqlQuery insert(connection_.database());
  Prepare(insert, QStringLiteral("INSERT INTO audit_log (at, actor, dealer, action, address, detail)"
                                 " VALUES (?, ?, ?, ?, ?, ?)"));
  insert.addBindValue(qlonglong(entry.atMs));
  insert.addBindValue(Text(entry.actor));
  insert.addBindValue(TextOrNull(entry.dealer.isEmpty() ? QString() : entry.dealer));
  insert.addBindValue(Text(entry.action));
  insert.addBindValue(Text(entry.address));
  insert.addBindValue(Text(entry.detail));
  Execute(insert);
}

std::vector<AuditEntry> SqlAuditLog::entries(qint64 sinceMs, const std::optional<QString>& dealer, int limit) {
  QString statement = QStringLiteral("SELECT at, actor, dealer, action, address, detail FROM audit_log WHERE at >= ?");
  if (dealer) statement += QStringLiteral(" AND dealer = ?");
  // The newest limit of them, read through the index, then put oldest first.
  statement += QStringLiteral(" ORDER BY at DESC, id DESC");
  if (limit > 0) statement += QStringLiteral(" LIMIT %1").arg(limit);
  QSqlQuery query(connection_.database());
  query.setForwardOnly(true);
  Prepare(query, statement);
  query.addBindValue(qlonglong(sinceMs));
  if (dealer) query.addBindValue(Text(*dealer));
  Execute(query);
  std::vector<AuditEntry> entries;
  while (query.next())
    entries.push_back({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                       query.value(3).toString(), query.value(4).toString(), query.value(5).toString()});
  std::reverse(entries.begin(), entries.end());
  return entries;
}

}  // namespace pralix::desk
