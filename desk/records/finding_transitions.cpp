/*
 * Judges which findings a printer holds from its latest values, the flagged firmware, its forecast
 * and its last record. It then compares that set with the open one to find what opens and what
 * resolves. ThresholdsOf collects the day thresholds first. HeldFindings keys runs-out-soon and
 * not-seen by each threshold, and every other finding by days 0.
 */
#include "records/finding_transitions.h"

#include <algorithm>

#include "records/finding_names.h"
#include "records/printer_findings.h"
#include "records/utc_time.h"

namespace pralix::desk {
namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

// Keeps one entry per day count; ThresholdsOf sorts the list afterwards.
void AddThreshold(std::vector<int>& thresholds, int days) {
  if (std::find(thresholds.begin(), thresholds.end(), days) == thresholds.end()) thresholds.push_back(days);
}

}  // namespace

// Starts from the default {90} in each list. Example: a rule on runs-out-soon with 30 days, plus a
// rule on both day findings with no days, gives runsOutSoon {30, 90} and notSeen {90}.
FindingThresholds ThresholdsOf(const std::vector<RuleThreshold>& rules) {
  FindingThresholds thresholds;
  for (const RuleThreshold& rule : rules) {
    const int days = rule.days.value_or(kDefaultFindingDays);
    if (rule.findings.contains(QLatin1String(finding::kRunsOutSoon))) AddThreshold(thresholds.runsOutSoon, days);
    if (rule.findings.contains(QLatin1String(finding::kNotSeen))) AddThreshold(thresholds.notSeen, days);
  }
  std::sort(thresholds.runsOutSoon.begin(), thresholds.runsOutSoon.end());
  std::sort(thresholds.notSeen.begin(), thresholds.notSeen.end());
  return thresholds;
}

// days * kDayMs is computed in qint64, because kDayMs is 64-bit.
QString RunsOutBy(int days, qint64 nowMs) { return FormatDay(nowMs + days * kDayMs); }

bool RunsOutWithin(const QString& runsOutOn, int days, qint64 nowMs) {
  // YYYY-MM-DD: text order is day order.
  return runsOutOn <= RunsOutBy(days, nowMs);
}

qint64 NotSeenBefore(int days, qint64 nowMs) { return nowMs - days * kDayMs; }

// The comparison is strict. With days 90, a record counted exactly 90 days before now does not yet
// hold not-seen.
bool NotSeenWithin(qint64 lastSeenMs, int days, qint64 nowMs) { return lastSeenMs < NotSeenBefore(days, nowMs); }

FindingSet HeldFindings(const PrinterStanding& printer, const QSet<QString>& flaggedFirmware,
                        const FindingThresholds& thresholds, qint64 nowMs) {
  FindingSet held;
  const auto hold = [&held](const char* name, int days = 0) { held.insert({QLatin1String(name), days}); };
  const PrinterFindings judged = JudgeValues(printer.values);
  if (judged.freeDailyReportsLow) hold(finding::kFreeZBelow45);
  if (judged.clockOff) hold(finding::kClockOff);
  if (judged.articlesHigh) hold(finding::kArticlesOver3000);
  if (judged.serialUnknown) hold(finding::kUnknownSerial);
  if (judged.firmwareUnknown) hold(finding::kUnknownFirmware);
  if (flaggedFirmware.contains(printer.values[kFw])) hold(finding::kFaultyFirmware);
  if (printer.runsOutOn)
    for (const int days : thresholds.runsOutSoon)
      if (RunsOutWithin(*printer.runsOutOn, days, nowMs)) hold(finding::kRunsOutSoon, days);
  for (const int days : thresholds.notSeen)
    if (NotSeenWithin(printer.lastSeenMs, days, nowMs)) hold(finding::kNotSeen, days);
  return held;
}

FindingChanges CompareFindings(const FindingSet& open, const FindingSet& held) {
  FindingChanges changes;
  // Both ranges come from std::set and are ordered by FindingKey, as set_difference requires.
  // opened is held minus open, and resolved is open minus held. A key in both sets is left alone.
  std::set_difference(held.begin(), held.end(), open.begin(), open.end(), std::back_inserter(changes.opened));
  std::set_difference(open.begin(), open.end(), held.begin(), held.end(), std::back_inserter(changes.resolved));
  return changes;
}

}  // namespace pralix::desk
