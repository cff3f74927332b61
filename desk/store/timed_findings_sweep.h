#pragma once
// The findings that time alone brings, with no record to bring them: a
// printer not seen for a threshold's days (not-seen), and a run-out day
// that has come within a threshold (runs-out-soon).  The sweep opens them
// for every printer in one transaction, with their events; the printer's
// next record resolves them (FindingsStep).  It runs every minute beside
// the ingest and at "pralix-desk sweep".

#include <QString>

#include "store/sql_connection.h"
#include "store/sql_dialect.h"

namespace pralix::desk {

struct SweepResult {
  qint64 notSeen = 0;      // not-seen findings opened
  qint64 runsOutSoon = 0;  // runs-out-soon findings opened
};

// Opens what holds at nowMs and is not open yet, in one transaction on the
// connection (it waits for records being stored and they for it, so a
// printer whose record arrives meanwhile is judged with it).  Throws
// StoreFailure, with nothing written.
SweepResult SweepTimedFindings(const SqlConnection& connection, const SqlDialect& dialect, qint64 nowMs);

}  // namespace pralix::desk
