/*
 * Flags and unflags faulty firmware versions and lists the flagged ones with how many printers run
 * each. flag and unflag each run in one write transaction that also holds the dealer locks. flag
 * inserts the version and opens faulty-firmware for printers whose fw equals it; unflag deletes
 * the version and resolves that finding where it is open. Both append the caller's audit note with
 * the count added. A lambda returning no value rolls everything back.
 */
#include "store/flagged_firmware.h"

#include <QSqlQuery>
#include <QVariant>

#include "records/finding_names.h"
#include "store/open_findings.h"
#include "store/sql_audit_log.h"

namespace pralix::desk {
namespace {

// Days 0 is the same key that unflag's query selects with o.days = 0.
const FindingKey kFaulty{QLatin1String(finding::kFaultyFirmware), 0};

// The printers a statement with one bound value (the version) names, as
// the occasions of their events.
std::vector<FindingOccasion> Printers(const SqlConnection& connection, const QString& statement, const QString& version,
                                      qint64 nowMs) {
  // Rows are (ibfm, dealer, last_record_id). A NULL dealer becomes an empty string, and every
  // occasion is stamped with nowMs.
  QSqlQuery query(connection.database());
  query.setForwardOnly(true);
  Prepare(query, statement);
  query.addBindValue(Text(version));
  Execute(query);
  std::vector<FindingOccasion> printers;
  while (query.next()) {
    const QVariant dealer = query.value(1);
    printers.push_back({query.value(0).toString(), dealer.isNull() ? QString() : dealer.toString(),
                        query.value(2).toLongLong(), nowMs});
  }
  return printers;
}

// Gives "1 printer", but "0 printers" and "3 printers".
QString Printers(qint64 count) {
  return count == 1 ? QStringLiteral("1 printer") : QStringLiteral("%1 printers").arg(count);
}

}  // namespace

// The optional's truth decides the outcome: nullopt rolls back, while any value commits. A flag
// that opened nothing still commits, because 0 is a value.
template <typename Work>
auto FlaggedFirmwareStore::inTransaction(Work work) {
  connection_.execute(dialect_.beginWrite());
  try {
    // Exclusive: a record changing a printer's firmware meanwhile is stored
    // before or after, never judged against the list half changed.
    for (const QString& lock : dialect_.lockPrinterDealers(true)) connection_.execute(lock);
    auto result = work();
    connection_.execute(QString::fromLatin1(result ? "COMMIT" : "ROLLBACK"));
    return result;
  } catch (...) {
    // The rollback runs on a fresh query with its result ignored, and the original exception is
    // rethrown to the caller.
    QSqlQuery rollback(connection_.database());
    rollback.exec(QStringLiteral("ROLLBACK"));
    throw;
  }
}

std::optional<qint64> FlaggedFirmwareStore::flag(const QString& version, const QString& reason, qint64 nowMs,
                                                 AuditEntry note) {
  return inTransaction([&]() -> std::optional<qint64> {
    // RETURNING yields a row only when the insert happened. A version already flagged hits DO
    // NOTHING, gets no row, and returns nullopt, which rolls back.
    QSqlQuery insert(connection_.database());
    Prepare(insert, QStringLiteral("INSERT INTO flagged_firmware (version, reason, flagged_at) VALUES (?, ?, ?)"
                                   " ON CONFLICT (version) DO NOTHING RETURNING version"));
    insert.addBindValue(Text(version));
    insert.addBindValue(Text(reason));
    insert.addBindValue(qlonglong(nowMs));
    Execute(insert);
    const bool added = insert.next();
    insert.finish();
    if (!added) return std::nullopt;
    // Only printers for which OpenFindingOnce reports true are counted.
    qint64 opened = 0;
    for (const FindingOccasion& printer :
         Printers(connection_, QStringLiteral("SELECT ibfm, dealer, last_record_id FROM printers WHERE fw = ? ORDER BY ibfm"),
                  version, nowMs))
      opened += OpenFindingOnce(connection_, printer, kFaulty) ? 1 : 0;
    // For example, the detail ends "; 2 printers".
    note.detail += QStringLiteral("; ") + Printers(opened);
    SqlAuditLog(connection_).append(note);
    return opened;
  });
}

std::optional<qint64> FlaggedFirmwareStore::unflag(const QString& version, qint64 nowMs, AuditEntry note) {
  return inTransaction([&]() -> std::optional<qint64> {
    // RETURNING yields a row only when a flagged version was actually deleted.
    QSqlQuery remove(connection_.database());
    Prepare(remove, QStringLiteral("DELETE FROM flagged_firmware WHERE version = ? RETURNING version"));
    remove.addBindValue(Text(version));
    Execute(remove);
    const bool removed = remove.next();
    remove.finish();
    if (!removed) return std::nullopt;
    qint64 resolved = 0;
    // Only printers with an open faulty-firmware finding at days 0 whose current fw is this
    // version are resolved.
    for (const FindingOccasion& printer :
         Printers(connection_, QStringLiteral("SELECT p.ibfm, p.dealer, p.last_record_id FROM open_findings o"
                                              " JOIN printers p ON p.ibfm = o.ibfm"
                                              " WHERE o.finding = 'faulty-firmware' AND o.days = 0 AND p.fw = ?"
                                              " ORDER BY p.ibfm"),
                  version, nowMs))
      resolved += ResolveFindingOnce(connection_, printer, kFaulty) ? 1 : 0;
    note.detail += QStringLiteral("; ") + Printers(resolved);
    SqlAuditLog(connection_).append(note);
    return resolved;
  });
}

// Runs outside any transaction. Each count is taken from the printers' fw at read time.
std::vector<FlaggedFirmware> FlaggedFirmwareStore::list() {
  QSqlQuery query(connection_.database());
  query.setForwardOnly(true);
  Prepare(query, QStringLiteral("SELECT f.version, f.reason, f.flagged_at,"
                                " (SELECT COUNT(*) FROM printers p WHERE p.fw = f.version)"
                                " FROM flagged_firmware f ORDER BY f.version"));
  Execute(query);
  std::vector<FlaggedFirmware> flagged;
  while (query.next())
    flagged.push_back({query.value(0).toString(), query.value(1).toString(), query.value(2).toLongLong(),
                       query.value(3).toLongLong()});
  return flagged;
}

}  // namespace pralix::desk
