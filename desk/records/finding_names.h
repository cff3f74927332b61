#pragma once
// The findings the desk tells about, by the identifiers the rules, the
// events, the webhooks and the e-mails name them with, and the types of
// the events they make.  One list for the whole desk.

#include <QString>
#include <QStringList>

namespace pralix::desk {

namespace finding {
inline constexpr char kFreeZBelow45[] = "free-z-below-45";
inline constexpr char kRunsOutSoon[] = "runs-out-soon";
inline constexpr char kClockOff[] = "clock-off";
inline constexpr char kArticlesOver3000[] = "articles-over-3000";
inline constexpr char kUnknownSerial[] = "unknown-serial";
inline constexpr char kUnknownFirmware[] = "unknown-firmware";
inline constexpr char kFaultyFirmware[] = "faulty-firmware";
inline constexpr char kNotSeen[] = "not-seen";
// Changes that happen once: they make a printer.changed event and are
// never open.
inline constexpr char kPibChanged[] = "pib-changed";
inline constexpr char kFirmwareChanged[] = "firmware-changed";
}  // namespace finding

namespace finding_event {
inline constexpr char kOpened[] = "finding.opened";
inline constexpr char kResolved[] = "finding.resolved";
inline constexpr char kPrinterChanged[] = "printer.changed";
// Sent by a channel's test; never stored as an event.
inline constexpr char kTest[] = "test";
}  // namespace finding_event

// The threshold of runs-out-soon and not-seen when a rule names none.
inline constexpr int kDefaultFindingDays = 90;

// Every finding, in the order above.
const QStringList& FindingNames();
bool IsFindingName(const QString& name);
// runs-out-soon and not-seen: judged against a number of days, so they are
// open once for each threshold a rule asks for.
bool FindingTakesDays(const QString& name);
// pib-changed and firmware-changed: events only, never open.
bool FindingIsChange(const QString& name);

}  // namespace pralix::desk
