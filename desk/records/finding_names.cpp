/*
 * Holds the desk's single list of finding identifiers. It answers which names exist, which are
 * judged against a day threshold, and which are one-time change events.
 */
#include "records/finding_names.h"

namespace pralix::desk {

const QStringList& FindingNames() {
  // Built once, on the first call; every call returns a reference to that same list.
  static const QStringList names = {
      QLatin1String(finding::kFreeZBelow45),    QLatin1String(finding::kRunsOutSoon),
      QLatin1String(finding::kClockOff),        QLatin1String(finding::kArticlesOver3000),
      QLatin1String(finding::kUnknownSerial),   QLatin1String(finding::kUnknownFirmware),
      QLatin1String(finding::kFaultyFirmware),  QLatin1String(finding::kNotSeen),
      QLatin1String(finding::kPibChanged),      QLatin1String(finding::kFirmwareChanged),
  };
  return names;
}

// An exact, case-sensitive match against the ten names.
bool IsFindingName(const QString& name) { return FindingNames().contains(name); }

bool FindingTakesDays(const QString& name) {
  return name == QLatin1String(finding::kRunsOutSoon) || name == QLatin1String(finding::kNotSeen);
}

bool FindingIsChange(const QString& name) {
  return name == QLatin1String(finding::kPibChanged) || name == QLatin1String(finding::kFirmwareChanged);
}

}  // namespace pralix::desk
