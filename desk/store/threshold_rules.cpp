/*
 * Reads the alert rules that have days of their own into one entry per rule: its finding names and
 * its days. ReadThresholds runs the statement forward-only and hands the rules to ThresholdsOf.
 */
#include "store/threshold_rules.h"

#include <QVariant>

namespace pralix::desk {

QString ThresholdRulesStatement() {
  return QStringLiteral("SELECT findings, days FROM alert_rules WHERE days IS NOT NULL");
}

std::vector<RuleThreshold> ThresholdRulesAt(QSqlQuery& executed) {
  std::vector<RuleThreshold> rules;
  while (executed.next()) {
    QStringList findings;
    // The findings column is comma-separated and each name is trimmed, so " a, b" gives "a" and
    // "b".
    for (const QString& name : executed.value(0).toString().split(QLatin1Char(','))) findings += name.trimmed();
    rules.push_back({findings, executed.value(1).toInt()});
  }
  return rules;
}

FindingThresholds ReadThresholds(const SqlConnection& connection) {
  QSqlQuery query(connection.database());
  query.setForwardOnly(true);
  Prepare(query, ThresholdRulesStatement());
  Execute(query);
  return ThresholdsOf(ThresholdRulesAt(query));
}

}  // namespace pralix::desk
