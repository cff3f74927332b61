/*
 * Implements DealerStore in SQL through a dialect and a connection that the store owns. Each
 * change runs inside InWriteTransaction and writes its audit entries through SqlAuditLog on the
 * same connection before the transaction ends, so an entry is stored only together with its
 * change. Changes to printer assignments first take the dialect's printer-dealer locks, then work
 * in batches of kBatch rows, and write the per-dealer entries last, sorted by dealer code.
 */
#include "dealers/sql_dealer_store.h"

#include <QSet>
#include <QVariant>
#include <algorithm>

#include "store/desk_store.h"
#include "store/sql_audit_log.h"

namespace pralix::desk {
namespace {

// Rows per statement when many printers change at once: few round trips,
// far below either database's limit of bound values, and few enough that
// SQLite's lookup of a value's place (which grows with their number) stays
// cheap.
constexpr qsizetype kBatch = 100;

// Joins count copies of one placeholder group: Marks(3, "?") gives "?, ?, ?", and a count of 0
// gives an empty string.
QString Marks(qsizetype count, const QString& one) {
  QStringList marks;
  marks.reserve(count);
  for (qsizetype i = 0; i < count; ++i) marks += one;
  return marks.join(QStringLiteral(", "));
}

// Reads the first column of the first row, or 0 when there is no row.
qint64 CountOf(QSqlQuery&& query) { return query.next() ? query.value(0).toLongLong() : 0; }

}  // namespace

SqlDealerStore::SqlDealerStore(std::unique_ptr<SqlDialect> dialect, std::unique_ptr<SqlConnection> connection)
    : dialect_(std::move(dialect)), connection_(std::move(connection)) {}

// Runs each statement the dialect returns for the lock; an empty list runs nothing.
void SqlDealerStore::lockPrinterDealers() {
  for (const QString& lock : dialect_->lockPrinterDealers(true)) connection_->execute(lock);
}

void SqlDealerStore::write(const AuditEntry& note) { SqlAuditLog(*connection_).append(note); }

// Sorting the keys makes the entries follow dealer code rather than hash order, so the same change
// always logs in the same order.
void SqlDealerStore::writeCounts(const QHash<QString, qint64>& printersByDealer, const CountedNote& note) {
  QStringList dealers = printersByDealer.keys();
  std::sort(dealers.begin(), dealers.end());
  for (const QString& dealer : dealers) write(note(dealer, printersByDealer.value(dealer)));
}

bool SqlDealerStore::addDealer(const QString& code, const QString& name, qint64 nowMs, const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    // DO NOTHING together with RETURNING yields a row only when the insert happened, so a taken
    // code gives no row and false, with no entry written.
    QSqlQuery added = RunQuery(*connection_,
                               QStringLiteral("INSERT INTO dealers (code, name, created_at) VALUES (?, ?, ?)"
                                              " ON CONFLICT (code) DO NOTHING RETURNING code"),
                               {Text(code), Text(name), qlonglong(nowMs)});
    if (!added.next()) return false;
    // The result is finished before the audit write uses the connection again.
    added.finish();
    write(note);
    return true;
  });
}

// The counts come from correlated subqueries: printers from printer_dealers only, and users by
// their dealer column.
std::vector<DealerSummary> SqlDealerStore::dealers() {
  QSqlQuery query =
      RunQuery(*connection_,
               QStringLiteral("SELECT code, name, created_at,"
                              " (SELECT COUNT(*) FROM printer_dealers WHERE printer_dealers.dealer = dealers.code),"
                              " (SELECT COUNT(*) FROM users WHERE users.dealer = dealers.code)"
                              " FROM dealers ORDER BY code"));
  std::vector<DealerSummary> dealers;
  while (query.next())
    dealers.push_back({query.value(0).toString(), query.value(1).toString(), query.value(2).toLongLong(),
                       query.value(3).toLongLong(), query.value(4).toLongLong()});
  return dealers;
}

DealerRemoval SqlDealerStore::removeDealer(const QString& code, DealerHoldings& holdings, const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    lockPrinterDealers();  // no printer takes it from a rule meanwhile
    if (!RunQuery(*connection_, QStringLiteral("SELECT 1 FROM dealers WHERE code = ?"), {Text(code)}).next())
      return DealerRemoval::NoSuchDealer;
    const auto count = [&](const char* table) {
      return CountOf(RunQuery(*connection_,
                              QStringLiteral("SELECT COUNT(*) FROM %1 WHERE dealer = ?").arg(QLatin1String(table)),
                              {Text(code)}));
    };
    // Each count is the number of rows in that table naming the dealer; any non-zero count keeps
    // the dealer.
    holdings = {count("printer_dealers"), count("users"), count("api_tokens"), count("dealer_rules"),
                count("alert_channels")};
    // printers.dealer follows printer_dealers; a printer only there counts too.
    holdings.printers = std::max(holdings.printers, count("printers"));
    if (!holdings.empty()) return DealerRemoval::HoldsSome;
    // The delete runs only when every count is zero, still inside the locked transaction that took
    // the counts.
    RunQuery(*connection_, QStringLiteral("DELETE FROM dealers WHERE code = ?"), {Text(code)});
    write(note);
    return DealerRemoval::Removed;
  });
}

AssignResult SqlDealerStore::assign(const std::vector<Assignment>& assignments, qint64 nowMs, const CountedNote& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    lockPrinterDealers();
    AssignResult result;
    QSet<QString> known;
    // All dealer codes are read once so that every assignment is checked before any row changes.
    // The first unknown dealer, by index, ends the call with nothing written.
    QSqlQuery codes = RunQuery(*connection_, QStringLiteral("SELECT code FROM dealers"));
    while (codes.next()) known.insert(codes.value(0).toString());
    codes.finish();
    for (std::size_t i = 0; i < assignments.size(); ++i)
      if (!known.contains(assignments[i].dealer)) {
        result.unknownDealerAt = i;
        return result;
      }
    // One statement of each for every full batch, prepared once; the last
    // batch's own for the rest.
    const auto statements = [&](qsizetype rows) {
      // Prepares a pair for the given number of rows: a multi-row upsert into printer_dealers with
      // the time written into the SQL, and an update that copies the dealer onto printers already
      // seen.
      auto insert = std::make_unique<QSqlQuery>(connection_->database());
      Prepare(*insert, QStringLiteral("INSERT INTO printer_dealers (ibfm, dealer, source, assigned_at) VALUES %1"
                                      " ON CONFLICT (ibfm) DO UPDATE SET dealer = excluded.dealer,"
                                      " source = excluded.source, assigned_at = excluded.assigned_at")
                           .arg(Marks(rows, QStringLiteral("(?, ?, 'assigned', %1)").arg(nowMs))));
      // The printers seen already follow, through the primary keys of both.
      auto update = std::make_unique<QSqlQuery>(connection_->database());
      Prepare(*update, QStringLiteral("UPDATE printers SET dealer = (SELECT printer_dealers.dealer FROM printer_dealers"
                                      " WHERE printer_dealers.ibfm = printers.ibfm) WHERE ibfm IN (%1)")
                           .arg(Marks(rows, QStringLiteral("?"))));
      return std::make_pair(std::move(insert), std::move(update));
    };
    // The full-batch pair is prepared only when there are at least kBatch assignments; otherwise
    // both pointers stay null.
    auto full = assignments.size() >= std::size_t(kBatch) ? statements(kBatch) : decltype(statements(0))();
    for (std::size_t start = 0; start < assignments.size(); start += kBatch) {
      const std::size_t end = std::min<std::size_t>(assignments.size(), start + kBatch);
      // Only a short final batch gets its own statements. 250 assignments use the full pair twice
      // and a 50-row pair once, while 200 need no tail.
      auto tail = end - start < std::size_t(kBatch) ? statements(qsizetype(end - start)) : decltype(statements(0))();
      // A null tail means this batch is full, so the shared prepared statements are bound again.
      QSqlQuery& insert = tail.first ? *tail.first : *full.first;
      QSqlQuery& update = tail.first ? *tail.second : *full.second;
      for (std::size_t i = start; i < end; ++i) {
        insert.addBindValue(Text(assignments[i].ibfm));
        insert.addBindValue(Text(assignments[i].dealer));
        update.addBindValue(Text(assignments[i].ibfm));
        // Counts come from the list, one per assignment, not from the rows the statements changed.
        ++result.printersByDealer[assignments[i].dealer];
      }
      Execute(insert);
      // The update runs after the upsert so that its subquery reads the dealer just written.
      Execute(update);
    }
    writeCounts(result.printersByDealer, note);
    return result;
  });
}

QHash<QString, qint64> SqlDealerStore::unassign(const QStringList& ibfms, const CountedNote& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    lockPrinterDealers();
    QHash<QString, qint64> removed;
    for (qsizetype start = 0; start < ibfms.size(); start += kBatch) {
      // mid takes up to kBatch names; the last batch may be shorter and gets a placeholder count
      // to match.
      const QStringList batch = ibfms.mid(start, kBatch);
      QVariantList values;
      for (const QString& ibfm : batch) values << Text(ibfm);
      const QString marks = Marks(batch.size(), QStringLiteral("?"));
      // RETURNING dealer gives one row per deleted assignment, so only IBFMs that had a dealer are
      // counted.
      QSqlQuery had = RunQuery(
          *connection_, QStringLiteral("DELETE FROM printer_dealers WHERE ibfm IN (%1) RETURNING dealer").arg(marks),
          values);
      while (had.next()) ++removed[had.value(0).toString()];
      had.finish();
      // printers.dealer is cleared for every IBFM in the batch that still has a dealer, whether or
      // not a printer_dealers row was deleted for it.
      RunQuery(*connection_,
               QStringLiteral("UPDATE printers SET dealer = NULL WHERE ibfm IN (%1) AND dealer IS NOT NULL").arg(marks),
               values);
    }
    writeCounts(removed, note);
    return removed;
  });
}

RuleAdding SqlDealerStore::addRule(DealerRule& rule, const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    if (!RunQuery(*connection_, QStringLiteral("SELECT 1 FROM dealers WHERE code = ?"), {Text(rule.dealer)}).next())
      return RuleAdding::NoSuchDealer;
    const bool byPib = !rule.pib.isEmpty();
    const QVariant key = Text(byPib ? rule.pib : rule.ibfmPrefix);
    // Looks for a rule on the same key column. The column name comes from a fixed pair of
    // literals, never from the key.
    QSqlQuery same = RunQuery(*connection_,
                              QStringLiteral("SELECT id FROM dealer_rules WHERE %1 = ?")
                                  .arg(byPib ? QStringLiteral("pib") : QStringLiteral("ibfm_prefix")),
                              {key});
    if (same.next()) {
      // The existing rule's id goes back through rule.id so that the caller can name it.
      rule.id = same.value(0).toLongLong();
      return RuleAdding::Duplicate;
    }
    same.finish();
    // The rule's key goes only into its own column; the other column gets TextOrNull of an empty
    // string.
    QSqlQuery added = RunQuery(*connection_,
                               QStringLiteral("INSERT INTO dealer_rules (dealer, ibfm_prefix, pib, created_at)"
                                              " VALUES (?, ?, ?, ?) RETURNING id"),
                               {Text(rule.dealer), byPib ? TextOrNull(QString()) : key,
                                byPib ? key : TextOrNull(QString()), qlonglong(rule.createdMs)});
    // A missing row after the insert is raised as StoreFailure rather than left as a rule with id
    // 0.
    if (!added.next()) throw StoreFailure(QStringLiteral("a rule was added without an id"));
    rule.id = added.value(0).toLongLong();
    added.finish();
    write(note);
    return RuleAdding::Added;
  });
}

std::vector<DealerRule> SqlDealerStore::rules() {
  QSqlQuery query = RunQuery(
      *connection_, QStringLiteral("SELECT id, dealer, ibfm_prefix, pib, created_at FROM dealer_rules ORDER BY id"));
  std::vector<DealerRule> rules;
  while (query.next())
    rules.push_back({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                     query.value(3).toString(), query.value(4).toLongLong()});
  return rules;
}

std::optional<QString> SqlDealerStore::removeRule(qint64 id, AuditEntry note) {
  return InWriteTransaction(*connection_, *dialect_, [&]() -> std::optional<QString> {
    // RETURNING dealer both shows that the rule existed and gives its dealer, which is set on the
    // entry before the entry is written.
    QSqlQuery removed = RunQuery(*connection_, QStringLiteral("DELETE FROM dealer_rules WHERE id = ? RETURNING dealer"),
                                 {qlonglong(id)});
    if (!removed.next()) return std::nullopt;
    note.dealer = removed.value(0).toString();
    removed.finish();
    write(note);
    return note.dealer;
  });
}

// A refusal's entry is written on its own, with no change beside it.
void SqlDealerStore::writeAlone(const AuditEntry& entry) { write(entry); }

}  // namespace pralix::desk
