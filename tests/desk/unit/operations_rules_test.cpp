// The operators' rules: what /readyz answers under times the test sets (one
// probe for askers who come while it runs, an answer by each asker's
// deadline, exactly one answer per asker whatever happens after), and how
// the access log names a route and writes a line.

#include <gtest/gtest.h>

#include <vector>

#include "http/route_pattern.h"
#include "ops/access_log.h"
#include "ops/readiness.h"

namespace pralix::desk {
namespace {

// One callback from Readiness, recorded in the order it arrived.
struct Heard {
  int asker;
  bool ready;
  QString why;
};

// Readiness is built with 1000, so each asker's deadline is its ask time plus 1000 ms. ask()
// returns true only when that ask starts a probe.
struct Rig {
  Readiness readiness{1000};
  std::vector<Heard> heard;
  bool ask(int asker, qint64 atMs) {
    return readiness.ask(atMs, [this, asker](bool ready, const QString& why) { heard.push_back({asker, ready, why}); });
  }
};

TEST(Readiness, AskersWhileAProbeRunsShareItsAnswer) {
  Rig rig;
  EXPECT_TRUE(rig.ask(1, 0));     // starts the probe
  EXPECT_FALSE(rig.ask(2, 400));  // waits for it
  EXPECT_TRUE(rig.heard.empty());
  // A single finished probe answers every asker that is waiting for it, in the order they asked.
  rig.readiness.probeFinished(true, QString());
  ASSERT_EQ(rig.heard.size(), 2u);
  EXPECT_TRUE(rig.heard[0].ready && rig.heard[1].ready);
  // The earlier answer is not kept, so an asker after a finished probe starts a new one.
  EXPECT_TRUE(rig.ask(3, 2000));  // the next asker starts a new probe
}

// The askers at 0 and 400 have deadlines at 1000 and 1400. answerOverdue(t) tells "not ready" to
// everyone whose deadline is at or before t.
TEST(Readiness, EachAskerIsToldByItsOwnDeadlineAndOnlyOnce) {
  struct Case {
    const char* name;
    qint64 overdueAt;
    std::vector<int> overdue;  // told "not ready" by the deadline
  };
  const std::vector<Case> cases = {
      {"before any deadline", 999, {}},
      {"at the first deadline", 1000, {1}},
      {"past both", 1400, {1, 2}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.ask(1, 0);
    rig.ask(2, 400);
    rig.readiness.answerOverdue(c.overdueAt);
    std::vector<int> told;
    for (const Heard& heard : rig.heard) {
      EXPECT_FALSE(heard.ready) << c.name;
      EXPECT_TRUE(heard.why.contains(QStringLiteral("1000 ms"))) << c.name << ": " << heard.why.toStdString();
      told.push_back(heard.asker);
    }
    EXPECT_EQ(told, c.overdue) << c.name;
    // The probe ends late: only those still waiting hear it.
    rig.readiness.probeFinished(true, QString());
    EXPECT_EQ(rig.heard.size(), 2u) << c.name;
    for (std::size_t i = c.overdue.size(); i < rig.heard.size(); ++i) EXPECT_TRUE(rig.heard[i].ready) << c.name;
    EXPECT_FALSE(rig.readiness.nextDeadline()) << c.name;
  }
}

// Deadlines count from each asker's own ask time. Asker 2, who asked at 100, comes first at 1100
// even though it asked second. Once it is answered, 500 + 1000 = 1500 remains.
TEST(Readiness, TheNextDeadlineIsTheEarliestWaiting) {
  Rig rig;
  EXPECT_FALSE(rig.readiness.nextDeadline());
  rig.ask(1, 500);
  rig.ask(2, 100);
  EXPECT_EQ(rig.readiness.nextDeadline(), 1100);
  rig.readiness.answerOverdue(1100);
  EXPECT_EQ(rig.readiness.nextDeadline(), 1500);
}

// A failed probe hands its reason to the askers as it is.
TEST(Readiness, AFailedProbeGivesItsReason) {
  Rig rig;
  rig.ask(1, 0);
  rig.readiness.probeFinished(false, QStringLiteral("the database file /x is gone"));
  ASSERT_EQ(rig.heard.size(), 1u);
  EXPECT_FALSE(rig.heard[0].ready);
  EXPECT_EQ(rig.heard[0].why, QStringLiteral("the database file /x is gone"));
}

// Stopping answers the waiting askers at once, and answers every new one at once without a probe.
// The probe that finishes afterwards tells nobody a second time.
TEST(Readiness, AStoppingDeskTellsTheWaitingAndEveryNewAskerAtOnce) {
  Rig rig;
  rig.ask(1, 0);
  rig.readiness.stopping();
  EXPECT_FALSE(rig.ask(2, 10));  // no probe for a stopping desk
  rig.readiness.probeFinished(true, QString());
  ASSERT_EQ(rig.heard.size(), 2u);
  for (const Heard& heard : rig.heard) {
    EXPECT_FALSE(heard.ready);
    EXPECT_EQ(heard.why, QStringLiteral("the desk is stopping"));
  }
}

// Exact paths match only whole. Anything under /printers/ becomes {ibfm}, slashes included, unless
// it has the form records/{id}/raw with a numeric id. Any other path becomes "unmatched", so the
// client's own text never reaches the log.
TEST(RoutePattern, NamesTheRouteNeverWhatTheClientChose) {
  const QStringList exact = {QStringLiteral("/"), QStringLiteral("/login"), QStringLiteral("/printers.csv"),
                             QStringLiteral("/readyz")};
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/", "/"},
      {"/printers.csv", "/printers.csv"},
      {"/readyz", "/readyz"},
      {"/printers/AG100482", "/printers/{ibfm}"},
      {"/printers/", "/printers/{ibfm}"},
      {"/printers/AG/1", "/printers/{ibfm}"},  // a serial holding "/"
      {"/printers/AG100482/records/17/raw", "/printers/{ibfm}/records/{id}/raw"},
      {"/printers/AG100482/records/x/raw", "/printers/{ibfm}"},
      {"/api/printers", "/api/printers"},
      {"/api/printers/AG100482", "/api/printers/{ibfm}"},
      {"/api/printers/AG100482/records", "/api/printers/{ibfm}/records"},
      {"/welcome/Zm9vYmFy", "/welcome/{link}"},
      {"/etc/passwd", "unmatched"},
      {"/readyz/extra", "unmatched"},
  };
  for (const auto& [path, pattern] : cases)
    EXPECT_EQ(RoutePattern(QString::fromUtf8(path), exact), QString::fromUtf8(pattern)) << path;
}

// The line holds the UTC time in milliseconds, peer, method, route, status, bytes and the duration
// in milliseconds to two places: 0.000412 s is 0.41. A method with control characters is written
// as "-".
TEST(AccessLog, ALineHasSevenFieldsAndNoStrangeMethod) {
  FinishedRequest request;
  request.method = "POST";
  request.status = 200;
  request.bytes = 3;
  request.seconds = 0.000412;
  EXPECT_EQ(AccessLogLine(1797156029123, QStringLiteral("192.0.2.7"), request, QStringLiteral("/dijagnostika")),
            "2026-12-13T10:00:29.123Z 192.0.2.7 POST /dijagnostika 200 3 0.41");
  request.method = "G\x1b[2JET";
  EXPECT_TRUE(AccessLogLine(0, QStringLiteral("::1"), request, QStringLiteral("unmatched")).contains(" ::1 - unmatched "));
}

// Lines are left out only for the listed paths while they answer 200. The /readyz 503 and the /
// 303 are logged, which makes 2 lines, each ending in a newline.
TEST(AccessLog, HealthChecksAreLeftOutOnlyWhileTheyAnswer200) {
  std::vector<QByteArray> lines;
  AccessLog log({QStringLiteral("/livez"), QStringLiteral("/readyz")}, {}, [] { return qint64(0); },
                [&lines](const QByteArray& line) { lines.push_back(line); });
  FinishedRequest request;
  request.peer = QHostAddress(QStringLiteral("127.0.0.1"));
  request.method = "GET";
  for (const auto& [path, status] : std::vector<std::pair<const char*, int>>{
           {"/livez", 200}, {"/readyz", 200}, {"/readyz", 503}, {"/", 303}}) {
    request.path = QString::fromLatin1(path);
    request.status = status;
    log.finished(request);
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].contains(" GET /readyz 503 ")) << lines[0].constData();
  EXPECT_TRUE(lines[1].endsWith("\n"));
}

}  // namespace
}  // namespace pralix::desk
