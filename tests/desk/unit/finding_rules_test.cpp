// Which findings a printer's row is in, what that opens and resolves, the
// thresholds the rules ask for, and what a flagged firmware's version and
// reason may hold.

#include <gtest/gtest.h>

#include <functional>

#include "records/finding_names.h"
#include "records/finding_transitions.h"
#include "records/firmware_flag_input.h"
#include "support/sample_records.h"

namespace pralix::desk {
namespace {

// Drives the finding rules with table tests. Each HeldFindings case starts from one sample
// printer, applies a single change and compares the whole set of held keys, so an extra finding
// fails a case just as a missing one does. CompareFindings is checked against an open and a held
// set to see which keys open and which resolve. ThresholdsOf turns rules into the day lists that
// HeldFindings takes. The name and firmware-flag tests pin down the accepted names and the input
// limits. kDay is one day in milliseconds, 86,400,000, the unit that lastSeenMs and kNow use.
constexpr qint64 kDay = 24LL * 60 * 60 * 1000;
constexpr qint64 kNow = 1796803200000;  // 2026-12-09T08:00:00Z
const QString kFirmware = QStringLiteral("1.22SR 09NOV03 1230,BB78");

// Days default to 0, which the cases use for every finding that takes no days.
FindingKey Key(const char* finding, int days = 0) { return {QLatin1String(finding), days}; }

// One row of the table: change mutates the sample printer, flagged holds the firmware texts marked
// faulty, thresholds are the day lists to check, and held is the exact set expected.
struct HeldCase {
  const char* name;
  std::function<void(PrinterStanding&)> change;
  QSet<QString> flagged;
  FindingThresholds thresholds;
  FindingSet held;
};

TEST(HeldFindings, EachFindingHoldsExactlyAtItsBoundary) {
  // Both day lists hold 30 and 90, so the dated cases can show each boundary; the ran-out case
  // passes {} and still expects the 90-day runs-out key.
  const FindingThresholds both{{30, 90}, {30, 90}};
  // Runs-out dates count from kNow's day: the first is 90 days later and held, the next day is 91
  // and not held, and the one 30 days later is within both thresholds and yields two keys. A flag
  // must equal the whole firmware text; a prefix of it flags nothing.
  const std::vector<HeldCase> cases = {
      {"a plausible test", [](PrinterStanding&) {}, {}, {}, {}},
      {"45 free Z is fine", [](PrinterStanding& p) { p.values[kBpdi] = QStringLiteral("45"); }, {}, {}, {}},
      {"44 free Z", [](PrinterStanding& p) { p.values[kBpdi] = QStringLiteral("44"); }, {}, {},
       {Key(finding::kFreeZBelow45)}},
      {"free Z not a number", [](PrinterStanding& p) { p.values[kBpdi] = QStringLiteral("x"); }, {}, {},
       {Key(finding::kFreeZBelow45)}},
      {"3000 articles is fine", [](PrinterStanding& p) { p.values[kPlu] = QStringLiteral("3000"); }, {}, {}, {}},
      {"3001 articles", [](PrinterStanding& p) { p.values[kPlu] = QStringLiteral("3001"); }, {}, {},
       {Key(finding::kArticlesOver3000)}},
      {"clock 30 minutes off is fine", [](PrinterStanding& p) { p.values[kDiff] = QStringLiteral("00:30"); }, {}, {}, {}},
      {"clock 31 minutes off", [](PrinterStanding& p) { p.values[kDiff] = QStringLiteral("00:31"); }, {}, {},
       {Key(finding::kClockOff)}},
      {"a serial the tool marks unknown", [](PrinterStanding& p) { p.values[kIbfm] = QStringLiteral("EX100482"); }, {}, {},
       {Key(finding::kUnknownSerial)}},
      {"a firmware the tool does not know",
       [](PrinterStanding& p) { p.values[kFw] = QStringLiteral("9.99XX"); }, {}, {}, {Key(finding::kUnknownFirmware)}},
      {"a flagged firmware, matched whole", [](PrinterStanding&) {}, {kFirmware}, {}, {Key(finding::kFaultyFirmware)}},
      {"a flag for part of the fw text matches nothing", [](PrinterStanding&) {}, {QStringLiteral("1.22SR")}, {}, {}},
      {"runs out in 90 days", [](PrinterStanding& p) { p.runsOutOn = QStringLiteral("2027-03-09"); }, {}, both,
       {Key(finding::kRunsOutSoon, 90)}},
      {"runs out in 91 days", [](PrinterStanding& p) { p.runsOutOn = QStringLiteral("2027-03-10"); }, {}, both, {}},
      {"runs out in 30 days, within both", [](PrinterStanding& p) { p.runsOutOn = QStringLiteral("2027-01-08"); }, {},
       both, {Key(finding::kRunsOutSoon, 30), Key(finding::kRunsOutSoon, 90)}},
      {"ran out already", [](PrinterStanding& p) { p.runsOutOn = QStringLiteral("2026-01-01"); }, {}, {},
       {Key(finding::kRunsOutSoon, 90)}},
      {"seen exactly 30 days ago", [](PrinterStanding& p) { p.lastSeenMs = kNow - 30 * kDay; }, {}, both, {}},
      {"seen 30 days and a moment ago", [](PrinterStanding& p) { p.lastSeenMs = kNow - 30 * kDay - 1; }, {}, both,
       {Key(finding::kNotSeen, 30)}},
      {"seen 91 days ago", [](PrinterStanding& p) { p.lastSeenMs = kNow - 91 * kDay; }, {}, both,
       {Key(finding::kNotSeen, 30), Key(finding::kNotSeen, 90)}},
      {"several at once",
       [](PrinterStanding& p) {
         // Several rules fire at once, and the firmware is both unknown and flagged, so one
         // printer can hold two firmware findings.
         p.values[kBpdi] = QStringLiteral("3");
         // A clock difference not in the hours:minutes form of the cases above is expected to hold
         // clock-off, just as a non-numeric free Z holds its finding.
         p.values[kDiff] = QStringLiteral("Dana: 2");
         p.values[kFw] = QStringLiteral("9.99XX");
       },
       {QStringLiteral("9.99XX")}, {},
       {Key(finding::kFreeZBelow45), Key(finding::kClockOff), Key(finding::kUnknownFirmware),
        Key(finding::kFaultyFirmware)}},
  };
  for (const HeldCase& c : cases) {
    // Each case starts fresh from the sample values, with the printer last seen one day before
    // kNow, so no not-seen key holds unless a case moves lastSeenMs.
    PrinterStanding printer;
    printer.values = test::SampleValues(QStringLiteral("AG100482"));
    printer.lastSeenMs = kNow - kDay;
    c.change(printer);
    // The expected set is compared whole, and the case name is printed so a failing row can be
    // told apart.
    EXPECT_EQ(HeldFindings(printer, c.flagged, c.thresholds, kNow), c.held) << c.name;
  }
}

TEST(CompareFindings, OpensWhatIsNewAndResolvesWhatIsGoneAndLeavesTheRest) {
  // ClockOff and RunsOutSoon 30 are in both sets and appear in neither result; FreeZBelow45 and
  // RunsOutSoon 90 are only held, so they open; NotSeen 90 is only open, so it resolves.
  const FindingSet open = {Key(finding::kClockOff), Key(finding::kNotSeen, 90), Key(finding::kRunsOutSoon, 30)};
  const FindingSet held = {Key(finding::kClockOff), Key(finding::kRunsOutSoon, 30), Key(finding::kRunsOutSoon, 90),
                           Key(finding::kFreeZBelow45)};
  const FindingChanges changes = CompareFindings(open, held);
  // The opened keys are expected in this order, free-z before runs-out-soon.
  EXPECT_EQ(changes.opened,
            (std::vector<FindingKey>{Key(finding::kFreeZBelow45), Key(finding::kRunsOutSoon, 90)}));
  EXPECT_EQ(changes.resolved, std::vector<FindingKey>{Key(finding::kNotSeen, 90)});

  // Staying in a finding changes nothing.
  const FindingChanges same = CompareFindings(held, held);
  EXPECT_TRUE(same.opened.empty());
  EXPECT_TRUE(same.resolved.empty());
}

TEST(FindingThresholds, NinetyAndEveryOtherDaysARuleNamesForRunsOutSoonOrNotSeen) {
  // Each rule names findings and optional days; the days go to runs-out-soon and not-seen for
  // every such finding it names, repeats collapse, and each list comes out ascending.
  const std::vector<RuleThreshold> rules = {
      {{QLatin1String(finding::kRunsOutSoon)}, 30},
      {{QLatin1String(finding::kNotSeen), QLatin1String(finding::kRunsOutSoon)}, 7},
      {{QLatin1String(finding::kNotSeen)}, 7},               // the same days once
      {{QLatin1String(finding::kClockOff)}, 14},             // a finding without a threshold
      {{QLatin1String(finding::kNotSeen)}, std::nullopt},    // 90 is always there
  };
  const FindingThresholds thresholds = ThresholdsOf(rules);
  // Runs-out-soon collects 30 and 7 plus the fixed 90, giving 7, 30, 90; not-seen gets 7 twice and
  // nothing from the null days, giving 7, 90; clock-off's 14 goes nowhere.
  EXPECT_EQ(thresholds.runsOutSoon, (std::vector<int>{7, 30, 90}));
  EXPECT_EQ(thresholds.notSeen, (std::vector<int>{7, 90}));
  // With no rules at all, the fixed 90 is still the one not-seen threshold.
  EXPECT_EQ(ThresholdsOf({}).notSeen, std::vector<int>{90});
}

TEST(FindingNames, TheTenNamesAndWhichTakeDays) {
  EXPECT_EQ(FindingNames().size(), 10);
  EXPECT_TRUE(IsFindingName(QStringLiteral("free-z-below-45")));
  EXPECT_TRUE(IsFindingName(QStringLiteral("firmware-changed")));
  // Matching is case-sensitive, and the empty string is not a name.
  EXPECT_FALSE(IsFindingName(QStringLiteral("Free-z-below-45")));
  EXPECT_FALSE(IsFindingName(QString()));
  // Of the ten names, only these two take days, and they come in this order.
  QStringList takeDays;
  for (const QString& name : FindingNames())
    if (FindingTakesDays(name)) takeDays += name;
  EXPECT_EQ(takeDays, (QStringList{QStringLiteral("runs-out-soon"), QStringLiteral("not-seen")}));
  EXPECT_TRUE(FindingIsChange(QStringLiteral("pib-changed")));
  EXPECT_FALSE(FindingIsChange(QStringLiteral("not-seen")));
}

TEST(FirmwareFlagInput, OneLineOfVisibleTextOfBoundedLength) {
  struct Case {
    QString text;
    bool versionFine;
    bool reasonFine;
  };
  // The version allows up to 200 characters and the reason up to 500. Empty or blank text, line
  // feeds, carriage returns, tabs and U+202E fail both checks, while a non-ASCII letter passes.
  const std::vector<Case> cases = {
      {kFirmware, true, true},
      {QString::fromUtf8("1.22SR š"), true, true},
      {QString(200, u'x'), true, true},
      {QString(201, u'x'), false, true},
      {QString(500, u'x'), false, true},
      {QString(501, u'x'), false, false},
      {QString(), false, false},
      {QStringLiteral("   "), false, false},
      {QStringLiteral("1.22SR\n09NOV03"), false, false},
      {QStringLiteral("1.22SR\r"), false, false},
      {QStringLiteral("1.22\tSR"), false, false},
      {QStringLiteral("1.22SR") + QChar(0x202E), false, false},
  };
  for (const Case& c : cases) {
    // A check passes when the problem text it returns is empty.
    EXPECT_EQ(FirmwareVersionProblem(c.text).isEmpty(), c.versionFine) << c.text.toStdString();
    EXPECT_EQ(FlagReasonProblem(c.text).isEmpty(), c.reasonFine) << c.text.toStdString();
  }
  // The message names the character and its 1-based position: in a, line feed, b the break is the
  // second character.
  EXPECT_EQ(FirmwareVersionProblem(QStringLiteral("a\nb")),
            QStringLiteral("the firmware version holds a line break (U+000A) at position 2"));
  EXPECT_EQ(FlagReasonProblem(QStringLiteral("a") + QChar(0x202E)),
            QStringLiteral("the reason holds the hidden character U+202E at position 2"));
}

}  // namespace
}  // namespace pralix::desk
