/*
 * Appends to and pages through the audit_log table. Every read goes through Read, which joins
 * fixed condition and order texts with an optional LIMIT and binds every value. Paging uses a
 * keyset cursor of (at, id), with id breaking ties between entries of the same time. entries
 * returns the newest entries since a time, oldest first; newestFirst pages backwards from a cursor
 * and oldestFirst forwards from one.
 */
#include "store/sql_audit_log.h"

#include <QSqlQuery>
#include <QVariantList>
#include <algorithm>

namespace pralix::desk {
namespace {

// Every read: the entries in the order the statement gives them.  The
// conditions are this file's own texts; every value is bound.
std::vector<AuditEntry> Read(const SqlConnection& connection, const QString& conditions, const QString& order,
                             const QVariantList& values, int limit) {
  QString statement = QStringLiteral("SELECT at, actor, dealer, action, address, detail, id FROM audit_log WHERE ") +
                      conditions + QStringLiteral(" ORDER BY ") + order;
  // A limit of zero or less reads every matching row; the int is formatted into the text rather
  // than bound.
  if (limit > 0) statement += QStringLiteral(" LIMIT %1").arg(limit);
  QSqlQuery query(connection.database());
  query.setForwardOnly(true);
  Prepare(query, statement);
  for (const QVariant& value : values) query.addBindValue(value);
  Execute(query);
  std::vector<AuditEntry> entries;
  // Columns are taken in the SELECT's order, id last.
  while (query.next())
    entries.push_back({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                       query.value(3).toString(), query.value(4).toString(), query.value(5).toString(),
                       query.value(6).toLongLong()});
  return entries;
}

// The dealer's condition first, so that its index (dealer, at, id) reads
// the page in order.
void AddDealer(const std::optional<QString>& dealer, QString& conditions, QVariantList& values) {
  if (!dealer) return;
  conditions += QStringLiteral(" AND dealer = ?");
  values += Text(*dealer);
}

const QString kNewestFirst = QStringLiteral("at DESC, id DESC");
const QString kOldestFirst = QStringLiteral("at, id");

}  // namespace

void SqlAuditLog::append(const AuditEntry& entry) {
  QSqlQuery insert(connection_.database());
  Prepare(insert, QStringLiteral("INSERT INTO audit_log (at, actor, dealer, action, address, detail)"
                                 " VALUES (?, ?, ?, ?, ?, ?)"));
  insert.addBindValue(qlonglong(entry.atMs));
  insert.addBindValue(Text(entry.actor));
  // An empty dealer is stored as NULL, the same as no dealer.
  insert.addBindValue(TextOrNull(entry.dealer.isEmpty() ? QString() : entry.dealer));
  insert.addBindValue(Text(entry.action));
  insert.addBindValue(Text(entry.address));
  insert.addBindValue(Text(entry.detail));
  Execute(insert);
}

std::vector<AuditEntry> SqlAuditLog::entries(qint64 sinceMs, const std::optional<QString>& dealer, int limit) {
  QString conditions = QStringLiteral("at >= ?");
  QVariantList values{qlonglong(sinceMs)};
  AddDealer(dealer, conditions, values);
  // The newest limit of them, read through the index, then put oldest first.
  std::vector<AuditEntry> entries = Read(connection_, conditions, kNewestFirst, values, limit);
  // With limit 2 and entries at 10, 20 and 30, the read gives 30, 20 and the reversal returns 20,
  // 30.
  std::reverse(entries.begin(), entries.end());
  return entries;
}

std::vector<AuditEntry> SqlAuditLog::newestFirst(const std::optional<AuditCursor>& before,
                                                 const std::optional<QString>& dealer, int limit) {
  // An always-true start that AddDealer and the cursor can append " AND ..." to.
  QString conditions = QStringLiteral("1 = 1");
  QVariantList values;
  AddDealer(dealer, conditions, values);
  if (before) {
    // Strictly earlier entries, or ones at the same time with a smaller id: cursor (at 50, id 7)
    // keeps (50, 6) and (49, 9) but not (50, 7); at is bound twice, once for each placeholder.
    conditions += QStringLiteral(" AND (at < ? OR (at = ? AND id < ?))");
    values += {qlonglong(before->atMs), qlonglong(before->atMs), qlonglong(before->id)};
  }
  return Read(connection_, conditions, kNewestFirst, values, limit);
}

std::vector<AuditEntry> SqlAuditLog::oldestFirst(qint64 sinceMs, const std::optional<AuditCursor>& after,
                                                 const std::optional<QString>& dealer, int limit) {
  QString conditions = QStringLiteral("at >= ?");
  QVariantList values{qlonglong(sinceMs)};
  AddDealer(dealer, conditions, values);
  if (after) {
    // The mirror of newestFirst's cursor: cursor (at 50, id 7) keeps (50, 8) and (51, 1) but not
    // (50, 7).
    conditions += QStringLiteral(" AND (at > ? OR (at = ? AND id > ?))");
    values += {qlonglong(after->atMs), qlonglong(after->atMs), qlonglong(after->id)};
  }
  return Read(connection_, conditions, kOldestFirst, values, limit);
}

}  // namespace pralix::desk
