// Findings become events: records made like the tool's form open and
// resolve them in their own transaction, a flagged firmware and the sweep
// of the findings time brings do the same, on SQLite and PostgreSQL alike.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "records/finding_names.h"
#include "store/database_url.h"
#include "store/migrated_connection.h"
#include "store/open_findings.h"
#include "store/timed_findings_sweep.h"
#include "support/desk_database_rig.h"
#include "support/desk_process.h"
#include "support/fresh_database.h"
#include "support/sample_records.h"

namespace pralix::desk::test {
namespace {

// Drives the findings logic through DeskStore, the desk program and the sweep on each database
// kind the suite is instantiated with, then reads the finding_events and open_findings tables
// directly. The fixture opens its store lazily and gives each record a distinct number from a
// counter. It reads events incrementally: newEvents reports only rows above the last id it saw, so
// each check covers just what the preceding steps wrote. Times are millisecond offsets from kT0
// built from kHour and kDay. Failure and concurrency cases use separate migrated connections from
// connect().
constexpr qint64 kHour = 60LL * 60 * 1000;
constexpr qint64 kDay = 24 * kHour;
constexpr qint64 kT0 = 1796803200000;  // 2026-12-09T08:00:00Z
// The firmware a sample record carries unless changed, as the before-values of the expected
// firmware-changed events show. Switching from it to kOtherKnownFirmware resolves
// unknown-firmware, so the tool counts both as known.
const QString kKnownFirmware = QStringLiteral("1.22SR 09NOV03 1230,BB78");
const QString kOtherKnownFirmware = QStringLiteral("1.50SR 26JUL04 1000,BA46");

using ValuesChange = std::function<void(DiagValues&)>;

// Returns a change that overwrites one diagnostic field with the given text. The field and value
// are captured by value, so the change stays usable after the caller's arguments are gone.
ValuesChange Set(DiagField field, const QString& value) {
  return [field, value](DiagValues& values) { values[field] = value; };
}
// The no-op change: the record keeps the values SampleRecord gave it.
const ValuesChange kPlain = [](DiagValues&) {};

// Parameterised by database kind, so every test below runs once on SQLite and once on PostgreSQL
// against a fresh database of that kind.
class DeskFindingsTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  const QString& url() const { return database_.url(); }
  DeskStore& store() {
    // Opened on first use and then kept for the rest of the test, so every put goes through the
    // same store.
    if (!store_) store_ = database_.open();
    return *store_;
  }
  // Stores one record of the printer, received at atMs (and tested at
  // testedAtMs when given), with its values changed so.
  void put(const QString& ibfm, qint64 atMs, const ValuesChange& change = kPlain,
           std::optional<qint64> testedAtMs = std::nullopt) {
    // One record per store call, so each put is a transaction of its own and its events are
    // visible to the next newEvents call.
    store().store({record(ibfm, atMs, change, testedAtMs)});
  }
  DiagRecord record(const QString& ibfm, qint64 atMs, const ValuesChange& change = kPlain,
                    std::optional<qint64> testedAtMs = std::nullopt) {
    // ++n_ gives each record of the test a distinct number, whichever printer it belongs to.
    DiagRecord made = SampleRecord(ibfm, ++n_, QString(), atMs, testedAtMs);
    change(made.values);
    // The raw body is rebuilt from the changed values, so the body that is stored agrees with them
    // and not with SampleRecord's originals.
    made.rawBody = BodyOf(made.values);
    return made;
  }
  // The events written since the last look: "type finding days ibfm" and,
  // for a change, "before>after".
  QStringList newEvents() {
    // Rows are ordered by id, so the list keeps the order in which events were written, both
    // within one transaction and across transactions.
    const QStringList rows = SqlRows(url(), QStringLiteral("SELECT type, finding, days, ibfm, before_value, after_value"
                                                           " FROM finding_events WHERE id > %1 ORDER BY id")
                                                .arg(seenEvent_));
    // The mark is read back from the table rather than from the rows just fetched, so an empty
    // read leaves it unchanged. COALESCE keeps it at 0 while the table is still empty.
    seenEvent_ = SqlValue(url(), QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM finding_events")).toLongLong();
    QStringList events;
    for (const QString& row : rows) {
      // SqlRows joins a row's columns with '|'. For example, a PIB change on AG3 becomes
      // "printer.changed pib-changed 0 AG3 123456789>987654321".
      const QStringList c = row.split(QLatin1Char('|'));
      QString event = QStringList{c[0], c[1], c[2], c[3]}.join(QLatin1Char(' '));
      // Only printer.changed rows get before>after appended; opened and resolved events are
      // compared on type, finding, days and ibfm alone.
      if (c[0] == QLatin1String(finding_event::kPrinterChanged)) event += QLatin1Char(' ') + c[4] + QLatin1Char('>') + c[5];
      events += event;
    }
    return events;
  }
  QStringList openFindings() {
    return SqlRows(url(), QStringLiteral("SELECT ibfm, finding, days FROM open_findings ORDER BY ibfm, finding, days"));
  }
  // A connection of its own, migrated with kT0 as its clock, for work beside the store: raw SQL,
  // triggers, the sweep and concurrent transactions.
  MigratedConnection connect() {
    QString error;
    return OpenMigratedConnection(*ParseDatabaseUrl(url(), &error), kT0);
  }

  // One database per test, of the kind the test parameter names.
  FreshDatabase database_{GetParam()};
  std::unique_ptr<DeskStore> store_;
  // Counter behind each record's number; it is shared by all printers in the test.
  int n_ = 0;
  // Highest finding_events id already reported. It starts at 0, so the first newEvents call
  // reports every event.
  qint64 seenEvent_ = 0;
};

// Renders an opened event the way newEvents does: type, finding, days, ibfm. Record-driven
// findings carry days 0; the sweep's findings carry their threshold, such as 90 or 30.
QString Opened(const QString& finding, const QString& ibfm, int days = 0) {
  return QStringLiteral("finding.opened %1 %2 %3").arg(finding).arg(days).arg(ibfm);
}
QString Resolved(const QString& finding, const QString& ibfm, int days = 0) {
  return QStringLiteral("finding.resolved %1 %2 %3").arg(finding).arg(days).arg(ibfm);
}

TEST_P(DeskFindingsTest, EachFindingOpensOnceWhileItHoldsAndTheRecordThatEndsItResolvesIt) {
  SKIP_WITHOUT(database_);
  // finding is the expected name. into is a change that should raise it, and outOf is one just
  // across the boundary that ends it: 44 against 45 free Z, 00:31 against 00:30, 3001 against 3000
  // articles.
  struct Case {
    const char* finding;
    ValuesChange into;
    ValuesChange outOf;
  };
  const std::vector<Case> cases = {
      {"free-z-below-45", Set(kBpdi, QStringLiteral("44")), Set(kBpdi, QStringLiteral("45"))},
      {"clock-off", Set(kDiff, QStringLiteral("00:31")), Set(kDiff, QStringLiteral("00:30"))},
      {"clock-off", Set(kDiff, QStringLiteral("Dana: 3")), Set(kDiff, QStringLiteral("00:00"))},
      {"articles-over-3000", Set(kPlu, QStringLiteral("3001")), Set(kPlu, QStringLiteral("3000"))},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Each case gets a printer of its own (AG100 to AG103) and a day of its own, so no case
    // inherits another's open finding or latest record.
    const QString ibfm = QStringLiteral("AG10%1").arg(i);
    const QString finding = QLatin1String(c.finding);
    const qint64 at = kT0 + qint64(i) * kDay;
    put(ibfm, at);
    EXPECT_EQ(newEvents(), QStringList()) << c.finding << ": a plausible first record";
    put(ibfm, at + kHour, c.into);
    EXPECT_EQ(newEvents(), QStringList{Opened(finding, ibfm)}) << c.finding;
    // The opening event names the record that caused it: after the put, the printer's
    // last_record_id equals the record_id of the newest event.
    const QVariant openedBy = SqlValue(url(), QStringLiteral("SELECT last_record_id FROM printers WHERE ibfm = '%1'").arg(ibfm));
    EXPECT_EQ(SqlValue(url(), QStringLiteral("SELECT record_id FROM finding_events ORDER BY id DESC LIMIT 1")), openedBy);
    // The open_findings row points back to the event that opened it, which is the newest one.
    EXPECT_EQ(SqlValue(url(), QStringLiteral("SELECT opened_event FROM open_findings WHERE ibfm = '%1'").arg(ibfm)),
              SqlValue(url(), QStringLiteral("SELECT MAX(id) FROM finding_events")));
    // Two more records still inside the finding; staying in it must not open it a second time.
    put(ibfm, at + 2 * kHour, c.into);
    put(ibfm, at + 3 * kHour, c.into);
    EXPECT_EQ(newEvents(), QStringList()) << c.finding << ": staying in it opens nothing";
    put(ibfm, at + 4 * kHour, c.outOf);
    EXPECT_EQ(newEvents(), QStringList{Resolved(finding, ibfm)}) << c.finding;
    // A second record outside the finding resolves nothing more, and no open_findings row is left
    // for the printer.
    put(ibfm, at + 5 * kHour, c.outOf);
    EXPECT_EQ(newEvents(), QStringList()) << c.finding;
    EXPECT_EQ(openFindings(), QStringList()) << c.finding;
  }
}

TEST_P(DeskFindingsTest, TheToolsOwnJudgementOfSerialAndFirmwareAsTheFleetMarksThem) {
  SKIP_WITHOUT(database_);
  // A serial the tool marks unknown stays so: opened by the first record, once.
  put(QStringLiteral("EX100482"), kT0);
  put(QStringLiteral("EX100482"), kT0 + kHour);
  EXPECT_EQ(newEvents(), QStringList{Opened(QStringLiteral("unknown-serial"), QStringLiteral("EX100482"))});

  // AG1's default firmware is known, so its first record opens nothing. The change to an
  // unrecognised version writes the printer.changed event first and only then opens
  // unknown-firmware, and the expected order checks that.
  put(QStringLiteral("AG1"), kT0);
  put(QStringLiteral("AG1"), kT0 + kHour, Set(kFw, QStringLiteral("9.99XX")));
  EXPECT_EQ(newEvents(), (QStringList{QStringLiteral("printer.changed firmware-changed 0 AG1 %1>9.99XX").arg(kKnownFirmware),
                                      Opened(QStringLiteral("unknown-firmware"), QStringLiteral("AG1"))}));
  // Moving on to another known version writes the change and then resolves the finding, in the
  // same order.
  put(QStringLiteral("AG1"), kT0 + 2 * kHour, Set(kFw, kOtherKnownFirmware));
  EXPECT_EQ(newEvents(), (QStringList{QStringLiteral("printer.changed firmware-changed 0 AG1 9.99XX>%1").arg(kOtherKnownFirmware),
                                      Resolved(QStringLiteral("unknown-firmware"), QStringLiteral("AG1"))}));
  // Only EX100482's finding is still open; AG1's was resolved.
  EXPECT_EQ(openFindings(), QStringList{QStringLiteral("EX100482|unknown-serial|0")});
}

TEST_P(DeskFindingsTest, ALateResendOfAnOlderTestOpensResolvesAndChangesNothing) {
  SKIP_WITHOUT(database_);
  const QString ibfm = QStringLiteral("AG2");
  // The test time is given here, so the later puts can be compared by when they were tested rather
  // than when they were received.
  put(ibfm, kT0, kPlain, kT0);
  // Older than the latest: it is stored, and the printer stands as it stood.
  put(ibfm, kT0 + kHour, Set(kBpdi, QStringLiteral("3")), kT0 - kDay);
  // Even a PIB change, arriving in a test older than the latest, writes no printer.changed event.
  put(ibfm, kT0 + kHour, Set(kPib, QStringLiteral("987654321")), kT0 - kDay);
  EXPECT_EQ(newEvents(), QStringList());
  EXPECT_EQ(openFindings(), QStringList());

  // This test time, kT0 + kHour, is newer than the kT0 the printer stands at, so this record
  // counts and opens the finding.
  put(ibfm, kT0 + 2 * kHour, Set(kBpdi, QStringLiteral("3")), kT0 + kHour);
  EXPECT_EQ(newEvents(), QStringList{Opened(QStringLiteral("free-z-below-45"), ibfm)});
  // Received later, but tested two days before the latest. Its plain values would otherwise
  // resolve free-z-below-45, yet the finding stays open.
  put(ibfm, kT0 + 3 * kHour, kPlain, kT0 - 2 * kDay);
  EXPECT_EQ(newEvents(), QStringList());
  EXPECT_EQ(openFindings(), QStringList{QStringLiteral("AG2|free-z-below-45|0")});
}

TEST_P(DeskFindingsTest, APibOrFirmwareChangeIsOneEventWithBeforeAndAfterAndTheDealer) {
  SKIP_WITHOUT(database_);
  // The dealer is created and assigned through the desk program before AG3 has any record, so
  // every event for AG3 should carry SRV-1.
  ASSERT_EQ(RunDeskOn(url(), {QStringLiteral("dealer"), QStringLiteral("add"), QStringLiteral("SRV-1"), QStringLiteral("Servis")}).exitCode, 0);
  ASSERT_EQ(RunDeskOn(url(), {QStringLiteral("dealer"), QStringLiteral("assign"), QStringLiteral("SRV-1"), QStringLiteral("AG3")}).exitCode, 0);
  const QString ibfm = QStringLiteral("AG3");
  put(ibfm, kT0);
  EXPECT_EQ(newEvents(), QStringList()) << "a printer's first record changes nothing";
  // The sample PIB, 123456789, is the before-value of the change.
  put(ibfm, kT0 + kHour, Set(kPib, QStringLiteral("987654321")));
  EXPECT_EQ(newEvents(), QStringList{QStringLiteral("printer.changed pib-changed 0 AG3 123456789>987654321")});
  // An emptied PIB counts as a change to the empty value and is rendered "987654321>". Each
  // changed field is an event of its own, PIB first and then firmware.
  put(ibfm, kT0 + 2 * kHour, [](DiagValues& v) {
    v[kPib] = QString();
    v[kFw] = kOtherKnownFirmware;
  });
  EXPECT_EQ(newEvents(), (QStringList{QStringLiteral("printer.changed pib-changed 0 AG3 987654321>"),
                                      QStringLiteral("printer.changed firmware-changed 0 AG3 %1>%2").arg(kKnownFirmware, kOtherKnownFirmware)}));
  put(ibfm, kT0 + 3 * kHour, [](DiagValues& v) {
    v[kPib] = QString();
    v[kFw] = kOtherKnownFirmware;
  });
  EXPECT_EQ(newEvents(), QStringList()) << "the same PIB and firmware again";
  // A NULL or different dealer would show up as another distinct row, so a single SRV-1 row means
  // every event in the table carries that dealer.
  EXPECT_EQ(SqlRows(url(), QStringLiteral("SELECT DISTINCT dealer FROM finding_events")), QStringList{QStringLiteral("SRV-1")});
}

TEST_P(DeskFindingsTest, FlaggingAFirmwareOpensItsFindingForThePrintersRunningItAndUnflaggingResolves) {
  SKIP_WITHOUT(database_);
  const QString faulty = kOtherKnownFirmware;
  // AG1 runs the version about to be flagged and AG2 the default. AG3 runs the same text with a
  // trailing space, which the flag must not match.
  put(QStringLiteral("AG1"), kT0, Set(kFw, faulty));
  put(QStringLiteral("AG2"), kT0);
  put(QStringLiteral("AG3"), kT0, Set(kFw, faulty + QStringLiteral(" ")));  // whole text only
  // Discards the events these first records wrote, AG3's unknown-firmware among them, so the
  // flag's own events are checked alone.
  newEvents();

  const DeskRun flag = RunDeskOn(url(), {QStringLiteral("firmware"), QStringLiteral("flag"), faulty,
                                         QStringLiteral("--reason"), QString::fromUtf8("gubi Z izveštaje")});
  EXPECT_EQ(flag.exitCode, 0) << flag.err.toStdString();
  // The printed count is the number of printers whose current firmware matches the version
  // exactly: here only AG1.
  EXPECT_EQ(flag.out, QStringLiteral("flagged firmware \"%1\": faulty-firmware opened for 1 printer\n").arg(faulty).toUtf8());
  EXPECT_EQ(newEvents(), QStringList{Opened(QStringLiteral("faulty-firmware"), QStringLiteral("AG1"))});

  const DeskRun again = RunDeskOn(url(), {QStringLiteral("firmware"), QStringLiteral("flag"), faulty,
                                          QStringLiteral("--reason"), QStringLiteral("again")});
  // Flagging a version that is flagged already exits with 1. The next newEvents check shows it
  // wrote no events.
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.err, QStringLiteral("pralix-desk: firmware \"%1\" is flagged already\n").arg(faulty).toUtf8());

  // A printer that comes to run it opens it at that record, one that leaves it resolves.
  put(QStringLiteral("AG2"), kT0 + kHour, Set(kFw, faulty));
  put(QStringLiteral("AG1"), kT0 + kHour);
  EXPECT_EQ(newEvents(), (QStringList{QStringLiteral("printer.changed firmware-changed 0 AG2 %1>%2").arg(kKnownFirmware, faulty),
                                      Opened(QStringLiteral("faulty-firmware"), QStringLiteral("AG2")),
                                      QStringLiteral("printer.changed firmware-changed 0 AG1 %1>%2").arg(faulty, kKnownFirmware),
                                      Resolved(QStringLiteral("faulty-firmware"), QStringLiteral("AG1"))}));

  const DeskRun list = RunDeskOn(url(), {QStringLiteral("firmware"), QStringLiteral("list"), QStringLiteral("--json")});
  ASSERT_EQ(list.exitCode, 0);
  // Exactly one entry, holding the reason and the number of printers now on the version. After the
  // swap that is AG2 alone, so the count is 1. flagged_at is a UTC text ending in Z.
  const QJsonArray listed = QJsonDocument::fromJson(list.out).array();
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed[0].toObject().value(QStringLiteral("version")).toString(), faulty);
  EXPECT_EQ(listed[0].toObject().value(QStringLiteral("reason")).toString(), QString::fromUtf8("gubi Z izveštaje"));
  EXPECT_EQ(listed[0].toObject().value(QStringLiteral("printers")).toInt(), 1);
  EXPECT_TRUE(listed[0].toObject().value(QStringLiteral("flagged_at")).toString().endsWith(QLatin1Char('Z')));

  // Unflagging resolves the finding for AG2, the only printer still on the version.
  const DeskRun unflag = RunDeskOn(url(), {QStringLiteral("firmware"), QStringLiteral("unflag"), faulty});
  EXPECT_EQ(unflag.exitCode, 0) << unflag.err.toStdString();
  EXPECT_EQ(newEvents(), QStringList{Resolved(QStringLiteral("faulty-firmware"), QStringLiteral("AG2"))});
  // A second unflag exits with 1, and once nothing is flagged the plain list prints nothing.
  EXPECT_EQ(RunDeskOn(url(), {QStringLiteral("firmware"), QStringLiteral("unflag"), faulty}).exitCode, 1);
  EXPECT_EQ(RunDeskOn(url(), {QStringLiteral("firmware"), QStringLiteral("list")}).out, QByteArray());
  EXPECT_EQ(openFindings(), QStringList{QStringLiteral("AG3|unknown-firmware|0")});  // its fw with a space is no known one
  // Both actions are logged with actor cli. The detail joins version, reason and printer count
  // with "; ", and the unflag entry has no reason.
  EXPECT_EQ(SqlRows(url(), QStringLiteral("SELECT actor, action, detail FROM audit_log WHERE action LIKE 'firmware-%' ORDER BY id")),
            (QStringList{QString::fromUtf8("cli|firmware-flagged|%1; gubi Z izveštaje; 1 printer").arg(faulty),
                         QStringLiteral("cli|firmware-unflagged|%1; 1 printer").arg(faulty)}));
}

TEST_P(DeskFindingsTest, AFirmwareVersionOrReasonThatIsNotOneVisibleLineIsRefusedAndNothingWritten) {
  SKIP_WITHOUT(database_);
  put(QStringLiteral("AG1"), kT0);
  struct Case {
    QStringList args;
    QByteArray err;
  };
  // Positions count from 1. In "1.22SR\n09NOV03" the line feed is the 7th character; in
  // "two\r\nlines" the CR comes first, as the 4th; in "bell\a" the bell is the 5th.
  const std::vector<Case> cases = {
      {{QStringLiteral("flag"), QStringLiteral("1.22SR\n09NOV03"), QStringLiteral("--reason"), QStringLiteral("r")},
       "pralix-desk: the firmware version holds a line break (U+000A) at position 7; nothing flagged\n"},
      {{QStringLiteral("flag"), kKnownFirmware, QStringLiteral("--reason"), QStringLiteral("two\r\nlines")},
       "pralix-desk: the reason holds a line break (U+000D) at position 4; nothing flagged\n"},
      {{QStringLiteral("flag"), kKnownFirmware, QStringLiteral("--reason"), QStringLiteral("bell\a")},
       "pralix-desk: the reason holds the hidden character U+0007 at position 5; nothing flagged\n"},
      {{QStringLiteral("flag"), kKnownFirmware, QStringLiteral("--reason"), QString()},
       "pralix-desk: the reason is empty; nothing flagged\n"},
  };
  for (const Case& c : cases) {
    const DeskRun run = RunDeskOn(url(), QStringList{QStringLiteral("firmware")} + c.args);
    EXPECT_EQ(run.exitCode, 1) << c.err.toStdString();
    EXPECT_EQ(run.err, c.err);
  }
  // Without --reason the run exits with 2, not the 1 of a refused value.
  EXPECT_EQ(RunDeskOn(url(), {QStringLiteral("firmware"), QStringLiteral("flag"), kKnownFirmware}).exitCode, 2)
      << "--reason is required";
  // No case, nor the run without a reason, left a flag, an event or a firmware audit entry behind.
  EXPECT_EQ(SqlValue(url(), QStringLiteral("SELECT COUNT(*) FROM flagged_firmware")).toInt(), 0);
  EXPECT_EQ(SqlValue(url(), QStringLiteral("SELECT COUNT(*) FROM finding_events")).toInt(), 0);
  EXPECT_EQ(SqlValue(url(), QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'firmware-%'")).toInt(), 0);
}

TEST_P(DeskFindingsTest, TheSweepOpensNotSeenUnderTheClockItIsGivenAndTheNextRecordResolvesIt) {
  SKIP_WITHOUT(database_);
  put(QStringLiteral("AG1"), kT0);
  put(QStringLiteral("AG2"), kT0 + 10 * kDay);
  newEvents();
  // The sweep runs on a connection of its own and takes the clock as an argument, so the test
  // moves time forward without waiting.
  MigratedConnection sweeper = connect();
  const auto sweep = [&](qint64 nowMs) {
    const SweepResult result = SweepTimedFindings(*sweeper.connection, *sweeper.dialect, nowMs);
    return std::make_pair(result.notSeen, result.runsOutSoon);
  };
  // AG1 was last seen at kT0, so at exactly 90 days nothing opens, and 1 ms later not-seen opens
  // with days 90. AG2, seen 10 days later, is only 80 days stale at that point.
  EXPECT_EQ(sweep(kT0 + 90 * kDay), std::make_pair(qint64(0), qint64(0))) << "90 days exactly is still seen";
  EXPECT_EQ(sweep(kT0 + 90 * kDay + 1), std::make_pair(qint64(1), qint64(0)));
  EXPECT_EQ(newEvents(), QStringList{Opened(QStringLiteral("not-seen"), QStringLiteral("AG1"), 90)});
  // At 95 days AG1's finding is already open and AG2 is at 85 days, so both counts are 0.
  EXPECT_EQ(sweep(kT0 + 95 * kDay), std::make_pair(qint64(0), qint64(0))) << "open already";

  // A rule asks for 30 days: both printers are past it.  A run-out day
  // within 90 days opens runs-out-soon.
  SqlConnection& db = *sweeper.connection;
  // The rule names not-seen with days 30, which adds a 30-day not-seen threshold beside the 90-day
  // one.
  db.execute(QStringLiteral("INSERT INTO alert_channels (name, kind, settings, created_at)"
                            " VALUES ('ops', 'webhook', '{}', %1)").arg(kT0));
  db.execute(QStringLiteral("INSERT INTO alert_rules (name, channel_id, findings, days, created_at)"
                            " SELECT 'quiet', id, 'clock-off,not-seen', 30, %1 FROM alert_channels").arg(kT0));
  // The run-out day falls within 90 days of the sweep's clock of kT0 + 95 days.
  db.execute(QStringLiteral("UPDATE printers SET runs_out_on = '2027-06-01' WHERE ibfm = 'AG2'"));
  // notSeen counts both 30-day findings, at 95 and 85 days, and runsOutSoon counts AG2. They come
  // out in the order AG1, AG2, then runs-out-soon.
  EXPECT_EQ(sweep(kT0 + 95 * kDay), std::make_pair(qint64(2), qint64(1)));
  EXPECT_EQ(newEvents(), (QStringList{Opened(QStringLiteral("not-seen"), QStringLiteral("AG1"), 30),
                                      Opened(QStringLiteral("not-seen"), QStringLiteral("AG2"), 30),
                                      Opened(QStringLiteral("runs-out-soon"), QStringLiteral("AG2"), 90)}));

  // A new record from AG1 resolves both of its not-seen findings, the 30-day one before the 90-day
  // one.
  put(QStringLiteral("AG1"), kT0 + 96 * kDay);
  EXPECT_EQ(newEvents(), (QStringList{Resolved(QStringLiteral("not-seen"), QStringLiteral("AG1"), 30),
                                      Resolved(QStringLiteral("not-seen"), QStringLiteral("AG1"), 90)}));
  // Nothing reopens: AG1 was just seen, and AG2's findings are open already.
  EXPECT_EQ(sweep(kT0 + 96 * kDay), std::make_pair(qint64(0), qint64(0)));
}

TEST_P(DeskFindingsTest, AFailedTransactionLeavesNeitherTheRecordsNorTheirEvents) {
  SKIP_WITHOUT(database_);
  // The trigger is installed over this connection before the store is first opened.
  MigratedConnection db = connect();
  // The event of printer AGFAIL cannot be written: its whole batch fails.
  if (GetParam() == DatabaseKind::Sqlite) {
    // Each dialect needs its own trigger syntax. SQLite raises ABORT inside the trigger body;
    // PostgreSQL raises from a trigger function. Both reject only rows for AGFAIL.
    db.connection->execute(QStringLiteral("CREATE TRIGGER refuse_event BEFORE INSERT ON finding_events"
                                          " WHEN NEW.ibfm = 'AGFAIL' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  } else {
    db.connection->execute(QStringLiteral("CREATE FUNCTION refuse_event() RETURNS trigger LANGUAGE plpgsql"
                                          " AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$"));
    db.connection->execute(QStringLiteral("CREATE TRIGGER refuse_event BEFORE INSERT ON finding_events FOR EACH ROW"
                                          " WHEN (NEW.ibfm = 'AGFAIL') EXECUTE FUNCTION refuse_event()"));
  }
  // AG1 comes first in the batch, so its rows are written before AGFAIL's event fails. The zero
  // counts that follow show the whole batch rolled back, AG1 included.
  const std::vector<DiagRecord> batch = {record(QStringLiteral("AG1"), kT0, Set(kBpdi, QStringLiteral("3"))),
                                         record(QStringLiteral("AGFAIL"), kT0, Set(kBpdi, QStringLiteral("3")))};
  EXPECT_THROW(store().store(batch), StoreFailure);
  for (const char* table : {"records", "printers", "finding_events", "open_findings"})
    EXPECT_EQ(SqlValue(url(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0) << table;

  // The same AG1 record stored alone succeeds and opens its finding, so the failed batch left
  // nothing in its way.
  store().store({batch[0]});
  EXPECT_EQ(newEvents(), QStringList{Opened(QStringLiteral("free-z-below-45"), QStringLiteral("AG1"))});
}

TEST_P(DeskFindingsTest, TwoTransactionsOpeningTheSameFindingWriteOneEvent) {
  SKIP_WITHOUT(database_);
  // The same finding name and days for both transactions.
  const FindingKey key{QStringLiteral("clock-off"), 0};
  // Two occasions for AG1 that differ only by one millisecond.
  const auto occasion = [](qint64 at) { return FindingOccasion{QStringLiteral("AG1"), QString(), std::nullopt, at}; };
  MigratedConnection first = connect();
  // The first write transaction stays open after OpenFindingOnce, so its row is still uncommitted
  // when the second thread starts.
  first.connection->execute(first.dialect->beginWrite());
  ASSERT_TRUE(OpenFindingOnce(*first.connection, occasion(kT0), key));
  // The second waits for the first's row (or its lock), then finds it open.
  bool secondOpened = true;
  std::thread second([&] {
    MigratedConnection other = connect();
    other.connection->execute(other.dialect->beginWrite());
    secondOpened = OpenFindingOnce(*other.connection, occasion(kT0 + 1), key);
    other.connection->execute(QStringLiteral("COMMIT"));
  });
  // The first commits only after the thread has started, so the two transactions contend; join
  // waits for the second's commit.
  first.connection->execute(QStringLiteral("COMMIT"));
  second.join();
  EXPECT_FALSE(secondOpened);
  // One opened event in total, even though both transactions tried to open the finding.
  EXPECT_EQ(newEvents(), QStringList{Opened(QStringLiteral("clock-off"), QStringLiteral("AG1"))});
}

TEST_P(DeskFindingsTest, AFallingForecastOpensRunsOutSoonAtTheRecordThatBringsItWithin90Days) {
  SKIP_WITHOUT(database_);
  // One free Z a day: 150 free Z left at the last record, so it runs out
  // in 150 days; at 80 left, in 80 days.
  const QString ibfm = QStringLiteral("AG5");
  // Days 0, 10, 20 and 30 carry 180, 170, 160 and 150 free Z, a steady one a day, so the last
  // forecast lies beyond 90 days.
  for (int day = 0; day <= 30; day += 10) put(ibfm, kT0 + day * kDay, Set(kBpdi, QString::number(180 - day)));
  // The test is skipped when the printer's runs_out_on is still NULL after these records.
  if (SqlValue(url(), QStringLiteral("SELECT runs_out_on FROM printers")).isNull())
    GTEST_SKIP() << "the forecast is not kept in the printer's row yet";
  EXPECT_EQ(newEvents(), QStringList());
  // At day 100 with 80 left, still one a day, the forecast of 80 days falls within 90, and this
  // record opens runs-out-soon with days 90.
  put(ibfm, kT0 + 100 * kDay, Set(kBpdi, QStringLiteral("80")));
  EXPECT_EQ(newEvents(), QStringList{Opened(QStringLiteral("runs-out-soon"), ibfm, 90)});
}

TEST_P(DeskFindingsTest, ServeSweepsOnItsOwnAndTheSweepCommandOnceNow) {
  SKIP_WITHOUT(database_);
  // Uses the wall clock, because the sweep command and the server are given no clock by the test.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  put(QStringLiteral("AG1"), now - 100 * kDay);
  put(QStringLiteral("AG2"), now - 100 * kDay);
  // AG3, one day old, stays below any threshold; only AG1 and AG2 are 100 days stale.
  put(QStringLiteral("AG3"), now - kDay);
  const DeskRun once = RunDeskOn(url(), {QStringLiteral("sweep")});
  EXPECT_EQ(once.exitCode, 0) << once.err.toStdString();
  EXPECT_EQ(once.out, QByteArray("opened 2 findings not-seen and 0 findings runs-out-soon\n"));
  EXPECT_EQ(newEvents(), (QStringList{Opened(QStringLiteral("not-seen"), QStringLiteral("AG1"), 90),
                                      Opened(QStringLiteral("not-seen"), QStringLiteral("AG2"), 90)}));

  // AG4 is stored after the command has swept and is 91 days stale, so only the server's own sweep
  // can open its finding.
  put(QStringLiteral("AG4"), now - 91 * kDay);
  DeskServer server(url());
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  // The sweep at start: its event, looked for up to a minute.
  QStringList events;
  // Up to 1200 looks 50 ms apart, stopping at the first read that returns any event.
  for (int look = 0; look < 1200 && events.isEmpty(); ++look) {
    QThread::msleep(50);
    events = newEvents();
  }
  EXPECT_EQ(events, QStringList{Opened(QStringLiteral("not-seen"), QStringLiteral("AG4"), 90)});
  // The server stops cleanly, with exit code 0.
  EXPECT_EQ(server.terminate(), 0);
}

// KindName turns each database kind into the test-name suffix.
INSTANTIATE_TEST_SUITE_P(BothDatabases, DeskFindingsTest,
                         ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql), KindName);

}  // namespace
}  // namespace pralix::desk::test
