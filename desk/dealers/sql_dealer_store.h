/*
 * Declares the DealerStore that does its dealer, assignment and rule work through Qt SQL. The
 * constructor hands it a dialect and a connection, and it owns both. Each public override takes an
 * AuditEntry or a CountedNote along with its data. The private helpers take those same note types,
 * or a dealer-to-count map alongside a CountedNote.
 */
#pragma once
// The dealer store over Qt SQL, on SQLite or PostgreSQL alike; every value
// is bound.

#include <QSqlQuery>
#include <QVariantList>
#include <memory>

#include "dealers/dealer_store.h"
#include "store/sql_connection.h"
#include "store/sql_dialect.h"

namespace pralix::desk {

// Every override comes from DealerStore. Callers hold it through that interface.
class SqlDealerStore : public DealerStore {
 public:
  // The connection's schema must be current (MigrateSchema).
  SqlDealerStore(std::unique_ptr<SqlDialect> dialect, std::unique_ptr<SqlConnection> connection);

  bool addDealer(const QString& code, const QString& name, qint64 nowMs, const AuditEntry& note) override;
  std::vector<DealerSummary> dealers() override;
  DealerRemoval removeDealer(const QString& code, DealerHoldings& holdings, const AuditEntry& note) override;
  AssignResult assign(const std::vector<Assignment>& assignments, qint64 nowMs, const CountedNote& note) override;
  QHash<QString, qint64> unassign(const QStringList& ibfms, const CountedNote& note) override;
  RuleAdding addRule(DealerRule& rule, const AuditEntry& note) override;
  std::vector<DealerRule> rules() override;
  std::optional<QString> removeRule(qint64 id, AuditEntry note) override;
  void writeAlone(const AuditEntry& entry) override;

 private:
  void lockPrinterDealers();
  void write(const AuditEntry& note);
  void writeCounts(const QHash<QString, qint64>& printersByDealer, const CountedNote& note);

  // Both are owned for the store's whole lifetime. They arrive by unique_ptr, so the caller keeps
  // no handle to either one.
  std::unique_ptr<SqlDialect> dialect_;
  std::unique_ptr<SqlConnection> connection_;
};

}  // namespace pralix::desk
