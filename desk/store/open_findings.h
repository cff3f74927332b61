#pragma once
// The findings open now (table open_findings), one row per printer, finding
// and threshold, so that a printer that stays in a finding opens it once.
// Opening and resolving write the row and the event together in the
// caller's transaction.  Several desks on one PostgreSQL: the row's primary
// key decides which of two transactions opens a finding (the other one
// waits, then finds it open and writes no event); a resolve that finds the
// row gone writes none either.

#include <QSqlQuery>
#include <QString>

#include "records/finding_transitions.h"
#include "store/sql_connection.h"

namespace pralix::desk {

// What an event says besides its finding: the printer, its dealer, the
// record it is about and when.
struct FindingOccasion {
  QString ibfm;
  QString dealer;  // null: none
  std::optional<qint64> recordId;
  qint64 atMs = 0;
};

// The statement that reads a printer's open findings (its IBFM bound).
QString OpenFindingsStatement();
// The printer's open findings, by that statement prepared once.  Throws
// StoreFailure.
FindingSet OpenFindingsOf(QSqlQuery& prepared, const QString& ibfm);
// Opens the finding and appends its finding.opened event, unless it is
// open already; true when it opened it.  Throws StoreFailure.
bool OpenFindingOnce(const SqlConnection& connection, const FindingOccasion& occasion, const FindingKey& key);
// Resolves the finding and appends its finding.resolved event, when it is
// open; true when it resolved it.  Throws StoreFailure.
bool ResolveFindingOnce(const SqlConnection& connection, const FindingOccasion& occasion, const FindingKey& key);

}  // namespace pralix::desk
