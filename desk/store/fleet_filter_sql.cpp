/*
 * Turns a viewer's scope and a fleet filter into WHERE terms plus their bound values, and reads
 * printers rows into PrinterSummary. PrinterColumns and PrinterAt must agree column by column: the
 * diag fields first, then fifteen more in a fixed order that kPrinterColumnCount counts.
 * TermIndexes decides whether a column is written plainly or disguised ("(dealer || '')",
 * "+last_seen") so that no index can serve it. Values are appended in the same order as their
 * terms, so they can be bound in one pass.
 */
#include "store/fleet_filter_sql.h"

#include <QVariant>

#include "store/sql_fleet_queries.h"

namespace pralix::desk {
namespace {

// A NULL day becomes no value, keeping "no forecast" distinct from empty text.
std::optional<QString> DayAt(const QSqlQuery& query, int column) {
  const QVariant value = query.value(column);
  if (value.isNull()) return std::nullopt;
  return value.toString();
}

// A NULL count becomes no value rather than 0.
std::optional<int> IntAt(const QSqlQuery& query, int column) {
  const QVariant value = query.value(column);
  if (value.isNull()) return std::nullopt;
  return value.toInt();
}

}  // namespace

// Adding or reordering a name here must be matched in PrinterAt and in kPrinterColumnCount.
QString PrinterColumns() {
  QStringList names;
  for (const char* name : kDiagDataFieldNames) names += QString::fromLatin1(name);
  return names.join(QStringLiteral(", ")) +
         QStringLiteral(", tool_version, first_seen, last_seen, record_count, free_daily_reports, articles,"
                        " clock_minutes, free_daily_reports_low, articles_high, serial_unknown, clock_off, firmware_unknown,"
                        " dealer, free_z_45_on, runs_out_on");
}

// The column index advances in exactly PrinterColumns' order. A nonzero flag column reads as true.
PrinterSummary PrinterAt(const QSqlQuery& query) {
  PrinterSummary printer;
  for (int i = 0; i < kDiagDataFieldCount; ++i) printer.values[i] = query.value(i).toString();
  int column = kDiagDataFieldCount;
  printer.toolVersion = query.value(column++).toString();
  printer.firstSeenMs = query.value(column++).toLongLong();
  printer.lastSeenMs = query.value(column++).toLongLong();
  printer.recordCount = query.value(column++).toLongLong();
  printer.findings.freeDailyReports = IntAt(query, column++);
  printer.findings.articles = IntAt(query, column++);
  printer.findings.clockMinutes = IntAt(query, column++);
  printer.findings.freeDailyReportsLow = query.value(column++).toInt() != 0;
  printer.findings.articlesHigh = query.value(column++).toInt() != 0;
  printer.findings.serialUnknown = query.value(column++).toInt() != 0;
  printer.findings.clockOff = query.value(column++).toInt() != 0;
  printer.findings.firmwareUnknown = query.value(column++).toInt() != 0;
  printer.dealer = query.value(column++).toString();
  printer.forecast.freeZ45On = DayAt(query, column++);
  printer.forecast.runsOutOn = DayAt(query, column++);
  return printer;
}

// A Finding value with no case here yields an empty column name.
QString FindingColumn(Finding finding) {
  switch (finding) {
    case Finding::FreeZLow: return QStringLiteral("free_daily_reports_low");
    case Finding::ArticlesHigh: return QStringLiteral("articles_high");
    case Finding::SerialUnknown: return QStringLiteral("serial_unknown");
    case Finding::ClockOff: return QStringLiteral("clock_off");
    case Finding::FirmwareUnknown: return QStringLiteral("firmware_unknown");
  }
  return {};
}

// No forecast (NULL) is never within.
QString RunsOutByTerm(TermIndexes indexes) {
  // When indexes is not All, "|| ''" keeps the same text but hides the column from its index. Days
  // in YYYY-MM-DD form compare as text in calendar order, because each part has a fixed width.
  return indexes == TermIndexes::All ? QStringLiteral("runs_out_on <= ?") : QStringLiteral("(runs_out_on || '') <= ?");
}

// With no terms this returns an empty string, so the caller's SQL stays valid without a WHERE.
QString FilterSql::where() const {
  return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// An admin with no dealer filter gives false. Any dealer filter, kNoDealer included, gives true.
bool NarrowsToADealer(const AccessScope& scope, const FleetFilter& filter) {
  return !scope.seesEveryPrinter() || filter.dealer.has_value();
}

// A text column no index serves: "dealer || ''" is the same text, or NULL
// for NULL, on both databases ("+column" is for numbers only on PostgreSQL).
FilterSql ScopeTerms(const AccessScope& scope, TermIndexes indexes) {
  FilterSql sql;
  // An admin adds neither a term nor a value.
  if (scope.seesEveryPrinter()) return sql;
  // Only None hides the dealer column; DealerOnly and All leave it available to
  // printers_by_dealer.
  const QString dealer = indexes == TermIndexes::None ? QStringLiteral("(dealer || '')") : QStringLiteral("dealer");
  // A dealer's role without a dealer binds an empty code, which no printer has.
  sql.terms += dealer + QStringLiteral(" = ?");
  sql.values << Text(scope.dealer);
  return sql;
}

FilterSql FilterTerms(const AccessScope& scope, const FleetFilter& filter, qint64 nowMs, const SqlDialect& dialect,
                      TermIndexes indexes) {
  // The scope's term comes first, so its value is bound first.
  FilterSql sql = ScopeTerms(scope, indexes);
  const QString dealer = indexes == TermIndexes::None ? QStringLiteral("(dealer || '')") : QStringLiteral("dealer");
  // The dealer filter is ANDed onto the scope's term. A dealer's viewer who filters by another
  // dealer therefore gets "dealer = ? AND dealer = ?" with two different codes, which matches no
  // row.
  if (filter.dealer) {
    // kNoDealer selects printers with a NULL dealer and binds nothing.
    if (*filter.dealer == QLatin1String(kNoDealer)) {
      sql.terms += dealer + QStringLiteral(" IS NULL");
    } else {
      sql.terms += dealer + QStringLiteral(" = ?");
      sql.values << Text(*filter.dealer);
    }
  }
  // The "+" prefix is used for DealerOnly and None alike, so the finding and last_seen columns are
  // hidden from their indexes in both.
  const QString plain = indexes == TermIndexes::All ? QString() : QStringLiteral("+");
  // The same pattern is bound twice, once for ibfm and once for pib.
  if (!filter.search.isEmpty()) {
    sql.terms += QStringLiteral("(%1 OR %2)").arg(dialect.likeIgnoringAsciiCase(QStringLiteral("ibfm")),
                                                  dialect.likeIgnoringAsciiCase(QStringLiteral("pib")));
    sql.values << ContainsPattern(filter.search) << ContainsPattern(filter.search);
  }
  if (filter.finding) sql.terms += plain + FindingColumn(*filter.finding) + QStringLiteral(" = 1");
  // A printer counts as not seen when last_seen falls strictly before the cutoff.
  if (filter.notSeenDays) {
    sql.terms += plain + QStringLiteral("last_seen < ?");
    sql.values << qlonglong(NotSeenBeforeMs(nowMs, *filter.notSeenDays));
  }
  if (filter.runsOutWithinDays) {
    sql.terms += RunsOutByTerm(indexes);
    sql.values << RunsOutByDay(nowMs, *filter.runsOutWithinDays);
  }
  return sql;
}

}  // namespace pralix::desk
