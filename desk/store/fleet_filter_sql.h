#pragma once
// What every reader of the printers table shares: a viewer's scope and a
// fleet filter as SQL terms with their bound values (the texts stay data),
// the printers row as a PrinterSummary.  The pages' queries and the CSV
// export read through it, so a dealer's scope is in each of their WHERE
// clauses: "dealer = ?", served by the printers_by_dealer indexes.

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "records/access_scope.h"
#include "records/fleet_filter.h"
#include "store/desk_store.h"
#include "store/sql_dialect.h"

namespace pralix::desk {

// The columns PrinterAt reads, in its order, for a SELECT list; a column
// selected after them is at kPrinterColumnCount.
QString PrinterColumns();
inline constexpr int kPrinterColumnCount = kDiagDataFieldCount + 15;
// A printer from a row that starts with PrinterColumns().
PrinterSummary PrinterAt(const QSqlQuery& query);

QString FindingColumn(Finding finding);

struct FilterSql {
  QStringList terms;    // to be joined by AND
  QVariantList values;  // in bind order

  // " WHERE ..." or nothing.
  QString where() const;
};

// Which terms an index may serve.  All: the database chooses.  DealerOnly:
// the viewer's dealer (or the dealer filter) picks the rows through
// printers_by_dealer and each is checked against the rest; a dealer's few
// hundred printers cost that whatever the fleet's size.  None: the terms are
// written so that no index serves them ("+column", the same value), which
// leaves the sort's index to walk.  The search looks at every row it is
// given whichever way.
enum class TermIndexes { All, DealerOnly, None };

// The term that finds the printers running out by a day (RunsOutByDay, bound after it),
// down printers_by_runs_out_on (or a dealer's) when indexes is All.
QString RunsOutByTerm(TermIndexes indexes = TermIndexes::All);

// True when the scope or the filter narrows the fleet to one dealer's
// printers or to those assigned to none.
bool NarrowsToADealer(const AccessScope& scope, const FleetFilter& filter);

// The scope's own term alone ("dealer = ?"; none for an admin).
FilterSql ScopeTerms(const AccessScope& scope, TermIndexes indexes = TermIndexes::All);

// The scope's term and the filter's.  The search's values come from
// ContainsPattern (sql_fleet_queries.h).
FilterSql FilterTerms(const AccessScope& scope, const FleetFilter& filter, qint64 nowMs, const SqlDialect& dialect,
                      TermIndexes indexes = TermIndexes::All);

}  // namespace pralix::desk
