#pragma once
// Which findings a printer is in, judged from its row as it stands after a
// record, and what that opens and resolves against the findings open now.
// Pure rules: the step at ingest, the not-seen sweep and the firmware flag
// feed them what they read.

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

#include "records/diag_record.h"
#include "records/finding_names.h"

namespace pralix::desk {

// One open finding of a printer: days is the threshold of runs-out-soon
// and not-seen, 0 for the others.
struct FindingKey {
  QString finding;
  int days = 0;

  auto operator<=>(const FindingKey& other) const {
    if (const auto c = finding.compare(other.finding); c != 0) return c <=> 0;
    return days <=> other.days;
  }
  bool operator==(const FindingKey& other) const = default;
};

using FindingSet = std::set<FindingKey>;

// The thresholds runs-out-soon and not-seen are judged against: 90 and
// every other one a rule names for them.
struct FindingThresholds {
  std::vector<int> runsOutSoon{kDefaultFindingDays};
  std::vector<int> notSeen{kDefaultFindingDays};
};

// A rule as the thresholds need it: its findings and its days (none: 90).
struct RuleThreshold {
  QStringList findings;
  std::optional<int> days;
};
FindingThresholds ThresholdsOf(const std::vector<RuleThreshold>& rules);

// What the findings are judged from.
struct PrinterStanding {
  DiagValues values;                 // the latest record's, as in the printer's row
  qint64 lastSeenMs = 0;             // the time the latest record counts at
  std::optional<QString> runsOutOn;  // "YYYY-MM-DD" from the forecast; none: no forecast
};

// Every finding that holds: the tool's judgement of the values, the
// firmware when its whole fw text is flagged, runs-out-soon for each
// threshold the run-out day falls within (a day already past counts), and
// not-seen for each threshold the last record is older than.  The changes
// (pib-changed, firmware-changed) are never held: they are events only.
FindingSet HeldFindings(const PrinterStanding& printer, const QSet<QString>& flaggedFirmware,
                        const FindingThresholds& thresholds, qint64 nowMs);

// runs-out-soon for a threshold: the run-out day is at most days after
// now's day (UTC).  not-seen: the last record counts at more than days
// times 24 hours before now.
bool RunsOutWithin(const QString& runsOutOn, int days, qint64 nowMs);
bool NotSeenWithin(qint64 lastSeenMs, int days, qint64 nowMs);
// The last_seen below which a printer is not seen for days.
qint64 NotSeenBefore(int days, qint64 nowMs);
// The latest run-out day that is within days of now ("YYYY-MM-DD").
QString RunsOutBy(int days, qint64 nowMs);

struct FindingChanges {
  std::vector<FindingKey> opened;    // held and not open yet
  std::vector<FindingKey> resolved;  // open and no longer held
};
// Each sorted by finding, then days.
FindingChanges CompareFindings(const FindingSet& open, const FindingSet& held);

}  // namespace pralix::desk
