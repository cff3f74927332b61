#pragma once
// The alert rules as the findings' thresholds need them: each rule's
// findings and days, read in the caller's transaction, so that a rule added
// a moment ago counts at the next record or sweep.

#include <QSqlQuery>
#include <vector>

#include "records/finding_transitions.h"
#include "store/sql_connection.h"

namespace pralix::desk {

// The statement that reads them (rules with days of their own only: a
// rule without takes 90, which is always judged).
QString ThresholdRulesStatement();
// The rows of that statement, once executed.
std::vector<RuleThreshold> ThresholdRulesAt(QSqlQuery& executed);
// Both at once.  Throws StoreFailure.
FindingThresholds ReadThresholds(const SqlConnection& connection);

}  // namespace pralix::desk
