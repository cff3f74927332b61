#include "store/timed_findings_sweep.h"

#include <QSqlQuery>
#include <QVariant>
#include <vector>

#include "records/finding_names.h"
#include "records/finding_transitions.h"
#include "store/open_findings.h"
#include "store/threshold_rules.h"

namespace pralix::desk {
namespace {

// The printers a condition on their row holds for (one bound value), whose
// finding is not open yet.  The condition is a range of an indexed column
// (last_seen, runs_out_on): a sweep that finds nothing new reads only the
// printers already in the finding.
std::vector<FindingOccasion> NotOpenYet(const SqlConnection& connection, const QString& condition,
                                        const QVariant& bound, const FindingKey& key, qint64 nowMs) {
  QSqlQuery query(connection.database());
  query.setForwardOnly(true);
  Prepare(query, QStringLiteral("SELECT p.ibfm, p.dealer, p.last_record_id FROM printers p WHERE %1"
                                " AND NOT EXISTS (SELECT 1 FROM open_findings o"
                                "  WHERE o.ibfm = p.ibfm AND o.finding = ? AND o.days = ?)"
                                " ORDER BY p.ibfm")
                     .arg(condition));
  query.addBindValue(bound);
  query.addBindValue(Text(key.finding));
  query.addBindValue(key.days);
  Execute(query);
  std::vector<FindingOccasion> printers;
  while (query.next()) {
    const QVariant dealer = query.value(1);
    printers.push_back({query.value(0).toString(), dealer.isNull() ? QString() : dealer.toString(),
                        query.value(2).toLongLong(), nowMs});
  }
  return printers;
}

qint64 OpenFor(const SqlConnection& connection, const std::vector<FindingOccasion>& printers, const FindingKey& key) {
  qint64 opened = 0;
  for (const FindingOccasion& printer : printers) opened += OpenFindingOnce(connection, printer, key) ? 1 : 0;
  return opened;
}

SweepResult Sweep(const SqlConnection& connection, qint64 nowMs) {
  SweepResult result;
  const FindingThresholds thresholds = ReadThresholds(connection);
  for (const int days : thresholds.notSeen) {
    const FindingKey key{QLatin1String(finding::kNotSeen), days};
    result.notSeen += OpenFor(connection,
                              NotOpenYet(connection, QStringLiteral("p.last_seen < ?"),
                                         qlonglong(NotSeenBefore(days, nowMs)), key, nowMs),
                              key);
  }
  for (const int days : thresholds.runsOutSoon) {
    const FindingKey key{QLatin1String(finding::kRunsOutSoon), days};
    result.runsOutSoon += OpenFor(connection,
                                  NotOpenYet(connection, QStringLiteral("p.runs_out_on <= ?"),
                                             Text(RunsOutBy(days, nowMs)), key, nowMs),
                                  key);
  }
  return result;
}

}  // namespace

SweepResult SweepTimedFindings(const SqlConnection& connection, const SqlDialect& dialect, qint64 nowMs) {
  connection.execute(dialect.beginWrite());
  try {
    // Exclusive: a record being stored meanwhile would otherwise resolve
    // nothing and then find its printer put into not-seen after all.
    for (const QString& lock : dialect.lockPrinterDealers(true)) connection.execute(lock);
    const SweepResult result = Sweep(connection, nowMs);
    connection.execute(QStringLiteral("COMMIT"));
    return result;
  } catch (...) {
    QSqlQuery rollback(connection.database());
    rollback.exec(QStringLiteral("ROLLBACK"));
    throw;
  }
}

}  // namespace pralix::desk
