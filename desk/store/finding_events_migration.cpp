#include "store/finding_events_migration.h"

namespace pralix::desk {

// finding_events is appended to in the transaction that caused each event:
// type 'finding.opened', 'finding.resolved' or 'printer.changed'; days is
// the threshold of a finding that has one (runs-out-soon, not-seen), 0 for
// the others; dealer is the printer's dealer when it happened.
// open_findings holds one row per finding open now, so that a printer that
// stays in a finding opens it once.
Migration FindingEvents() {
  return {8, "finding events, open findings and flagged firmware", {
      QStringLiteral(
          "CREATE TABLE finding_events ("
          " id {id},"
          " ibfm TEXT {bytewise} NOT NULL,"
          " dealer TEXT {bytewise},"
          " type TEXT NOT NULL,"
          " finding TEXT NOT NULL,"
          " days INTEGER NOT NULL DEFAULT 0,"
          " before_value TEXT,"
          " after_value TEXT,"
          " record_id {int64},"
          " happened_at {int64} NOT NULL)"),
      QStringLiteral("CREATE INDEX finding_events_by_printer ON finding_events (ibfm, id)"),
      QStringLiteral("CREATE INDEX finding_events_by_dealer ON finding_events (dealer, id)"),
      QStringLiteral("CREATE INDEX finding_events_by_time ON finding_events (happened_at)"),
      QStringLiteral(
          "CREATE TABLE open_findings ("
          " ibfm TEXT {bytewise} NOT NULL,"
          " finding TEXT NOT NULL,"
          " days INTEGER NOT NULL DEFAULT 0,"
          " opened_event {int64} NOT NULL,"
          " opened_at {int64} NOT NULL,"
          " PRIMARY KEY (ibfm, finding, days))"),
      QStringLiteral("CREATE INDEX open_findings_by_finding ON open_findings (finding, days)"),
      QStringLiteral(
          "CREATE TABLE flagged_firmware ("
          " version TEXT {bytewise} PRIMARY KEY,"
          " reason TEXT NOT NULL,"
          " flagged_at {int64} NOT NULL)"),
  }};
}

}  // namespace pralix::desk
