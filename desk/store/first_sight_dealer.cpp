/*
 * Gives a newly inserted printer its dealer. A dealer already assigned to the IBFM in
 * printer_dealers wins; otherwise the best-matching dealer rule is recorded there with source
 * 'rule'. Either way, the chosen code is then copied onto the printers row. The four statements
 * are prepared once and bound again on each call; finish() ends them all after a failed
 * transaction.
 */
#include "store/first_sight_dealer.h"

#include <QVariant>

namespace pralix::desk {
namespace {

// Forward-only because every statement here is read once, front to back.
std::unique_ptr<QSqlQuery> Prepared(const SqlConnection& connection, const QString& statement) {
  auto query = std::make_unique<QSqlQuery>(connection.database());
  query->setForwardOnly(true);
  Prepare(*query, statement);
  return query;
}

// The first row's first column, or nothing.
std::optional<QString> FirstValue(QSqlQuery& query) {
  // A second row, if any, is ignored. finish() releases the result so the same prepared statement
  // can be bound and run again on the next call.
  Execute(query);
  std::optional<QString> value;
  if (query.next()) value = query.value(0).toString();
  query.finish();
  return value;
}

}  // namespace

// The rule query ranks matches in this order: a PIB match first, then the longest IBFM prefix,
// then the lowest id. For example, with IBFM "AB123" and prefix rules "AB" (id 3) and "AB1" (id
// 7), "AB1" wins because its prefix is longer. A rule for the PIB would beat both.
FirstSightDealer::FirstSightDealer(const SqlConnection& connection)
    : assigned_(Prepared(connection, QStringLiteral("SELECT dealer FROM printer_dealers WHERE ibfm = ?"))),
      // The rules are few (one or two per dealer); reading them all costs
      // less than the record's own insert and sees a rule added a moment ago.
      rule_(Prepared(connection, QStringLiteral(
                                     "SELECT dealer FROM dealer_rules"
                                     " WHERE pib = ? OR (ibfm_prefix IS NOT NULL"
                                     "  AND substr(CAST(? AS TEXT), 1, length(ibfm_prefix)) = ibfm_prefix)"
                                     " ORDER BY CASE WHEN pib IS NULL THEN 1 ELSE 0 END,"
                                     "  COALESCE(length(ibfm_prefix), 0) DESC, id LIMIT 1"))),
      takeRule_(Prepared(connection, QStringLiteral("INSERT INTO printer_dealers (ibfm, dealer, source, assigned_at)"
                                                    " VALUES (?, ?, 'rule', ?) ON CONFLICT (ibfm) DO NOTHING"))),
      setPrinter_(Prepared(connection, QStringLiteral("UPDATE printers SET dealer = ? WHERE ibfm = ?"))) {}

FirstSightDealer::~FirstSightDealer() = default;

void FirstSightDealer::give(const QString& ibfm, const QString& pib, qint64 nowMs) {
  assigned_->addBindValue(Text(ibfm));
  std::optional<QString> dealer = FirstValue(*assigned_);
  // A printer with an earlier assignment skips the rules entirely.
  if (!dealer) {
    // An empty PIB matches no rule.
    rule_->addBindValue(TextOrNull(pib.isEmpty() ? QString() : pib));
    // The second placeholder is the IBFM, compared against each rule's prefix.
    rule_->addBindValue(Text(ibfm));
    dealer = FirstValue(*rule_);
    // When no rule matches, the printers row keeps no dealer and nothing is written.
    if (!dealer) return;
    // Recording the choice means later lookups through assigned_ find it directly.
    takeRule_->addBindValue(Text(ibfm));
    takeRule_->addBindValue(Text(*dealer));
    takeRule_->addBindValue(qlonglong(nowMs));
    Execute(*takeRule_);
    takeRule_->finish();
  }
  // A dealer is always present at this point: either the earlier assignment or the rule's choice.
  setPrinter_->addBindValue(Text(*dealer));
  setPrinter_->addBindValue(Text(ibfm));
  Execute(*setPrinter_);
  setPrinter_->finish();
}

void FirstSightDealer::finish() {
  assigned_->finish();
  rule_->finish();
  takeRule_->finish();
  setPrinter_->finish();
}

}  // namespace pralix::desk
