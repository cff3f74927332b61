// What the desk's operators see of the real desk over loopback: /livez and
// /readyz open without a session, /readyz following the database as it goes
// away and comes back and turning 503 on a connection still open once the
// desk is told to stop; the access log on standard output.

#include <QDateTime>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "support/desk_process.h"
#include "support/desk_session.h"
#include "support/fresh_database.h"
#include "support/postgres_cluster.h"
#include "support/raw_http.h"
#include "support/sample_records.h"

namespace pralix::desk::test {
namespace {

QByteArray Get(const QByteArray& path) { return BuildRequest("GET", path, {}, ""); }

// /readyz until it answers status (the probe runs on its own thread, and a
// database that comes back is reconnected at the next question); the last
// answer.  Bounded: a desk that never gets there fails the test.
HttpReply ReadyzUntil(quint16 port, int status) {
  HttpReply reply;
  for (int tries = 0; tries < 100; ++tries) {
    reply = Exchange(port, Get("/readyz"));
    if (reply.status == status) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return reply;
}

class DeskHealthTest : public ::testing::TestWithParam<DatabaseKind> {};

TEST_P(DeskHealthTest, OpenChecksThatFollowTheDatabase) {
  FreshDatabase database(GetParam());
  SKIP_WITHOUT(database);
  DeskServer desk(database.url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();

  const HttpReply live = Exchange(desk.port(), Get("/livez"));
  EXPECT_EQ(live.status, 200);
  EXPECT_EQ(live.body, "live\n");
  EXPECT_TRUE(live.header("Set-Cookie").isEmpty());
  const HttpReply ready = Exchange(desk.port(), Get("/readyz"));
  EXPECT_EQ(ready.status, 200) << ready.body.constData();
  EXPECT_EQ(ready.body, "ready\n");
  // A HEAD's answer has a length but no body: read to the close.
  HttpConnection head(desk.port());
  ASSERT_TRUE(head.send(BuildRequest("HEAD", "/readyz", {{"Connection", "close"}}, "")));
  ASSERT_TRUE(head.closedWithin(10000));
  EXPECT_TRUE(head.unread().startsWith("HTTP/1.1 200 ")) << head.unread().constData();
  EXPECT_TRUE(head.unread().endsWith("\r\n\r\n")) << head.unread().constData();
  const HttpReply posted = Exchange(desk.port(), BuildRequest("POST", "/livez", {}, "x"));
  EXPECT_EQ(posted.status, 405);
  EXPECT_EQ(posted.header("Allow"), "GET, HEAD");

  // The database taken away and given back: an SQLite file moved aside; a
  // PostgreSQL database that refuses connections, its sessions ended.
  std::function<void()> away;
  std::function<void()> back;
  if (GetParam() == DatabaseKind::Sqlite) {
    const QString file = QUrl(database.url()).path();
    away = [file] { ASSERT_TRUE(QFile::rename(file, file + ".aside")); };
    back = [file] { ASSERT_TRUE(QFile::rename(file + ".aside", file)); };
  } else {
    PostgresCluster* cluster = PostgresCluster::instance();
    const QString name = QUrl(database.url()).path().mid(1);
    away = [cluster, name] {
      ASSERT_TRUE(cluster->runSql(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(name)));
      ASSERT_TRUE(cluster->runSql(
          QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'").arg(name)));
    };
    back = [cluster, name] {
      ASSERT_TRUE(cluster->runSql(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(name)));
    };
  }
  away();
  const HttpReply gone = ReadyzUntil(desk.port(), 503);
  EXPECT_EQ(gone.status, 503);
  EXPECT_TRUE(gone.body.startsWith("not ready: ")) << gone.body.constData();
  EXPECT_EQ(Exchange(desk.port(), Get("/livez")).status, 200);  // the process still serves
  back();
  EXPECT_EQ(ReadyzUntil(desk.port(), 200).status, 200);
  EXPECT_EQ(desk.terminate(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, DeskHealthTest,
                         ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql), KindName);

TEST(DeskHealth, AStoppingDeskIsNotReadyOnAConnectionStillOpen) {
  FreshDatabase database(DatabaseKind::Sqlite);
  DeskServer desk(database.url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  // A record half sent holds the stopping desk until it is whole.
  const QByteArray post = DiagDataPost(SampleBody(QStringLiteral("AG100482")), {{"Idempotency-Key", "health-1"}});
  HttpConnection uploading(desk.port());
  ASSERT_TRUE(uploading.send(post.left(post.size() - 10)));
  HttpConnection monitor(desk.port());
  ASSERT_TRUE(monitor.send(Get("/readyz")));
  ASSERT_EQ(monitor.receive().status, 200);

  desk.sendTerminate();
  HttpReply stopping;
  for (int tries = 0; tries < 100 && stopping.status != 503; ++tries) {
    ASSERT_TRUE(monitor.send(Get("/readyz")));
    stopping = monitor.receive();
    if (stopping.status != 503) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(stopping.status, 503);
  EXPECT_EQ(stopping.body, "not ready: the desk is stopping\n");
  // No new connection is taken, and the record in flight is still stored.
  EXPECT_EQ(Exchange(desk.port(), Get("/readyz")).status, 0);
  ASSERT_TRUE(uploading.send(post.right(10)));
  EXPECT_EQ(uploading.receive().status, 200);
  EXPECT_EQ(desk.waitForExit(), 0);
  EXPECT_EQ(database.open()->recordCount(), 1);
}

TEST(DeskAccessLog, OneLinePerRequestByRoutePatternWithNothingAClientSent) {
  FreshDatabase database(DatabaseKind::Sqlite);
  DeskServer desk(database.url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  const QByteArray session = SignIn(desk.port(), database.url(), "ana");
  ASSERT_FALSE(session.isEmpty());
  const QByteArray secret = "s3cret-in-the-query";
  struct Asked {
    QByteArray request;
    QByteArray line;  // what the line says after the time and the address
  };
  const std::vector<Asked> asked = {
      {DiagDataPost(SampleBody(QStringLiteral("AG100482"))), "POST /dijagnostika 200 "},
      {BuildRequest("GET", "/printers/AG100482?token=" + secret, SessionCookie(session), ""), "GET /printers/{ibfm} 200 "},
      {BuildRequest("GET", "/?q=" + secret, SessionCookie(session) + Headers{{"Authorization", "Bearer " + secret}}, ""),
       "GET / 200 "},
      {BuildRequest("GET", "/api/printers/AG100482", {{"Authorization", "Bearer " + secret}}, ""),
       "GET /api/printers/{ibfm} 401 "},
      {BuildRequest("POST", "/login", {{"Content-Type", "application/x-www-form-urlencoded"}},
                    "user=ana&password=" + secret + "&csrf=" + secret),
       "POST /login "},
      {BuildRequest("GET", "/no/such/" + secret, {}, ""), "GET unmatched 404 "},
      {BuildRequest("GET", "/livez", {}, ""), ""},  // a health check at 200: no line
      {BuildRequest("GET", "/readyz", {}, ""), ""},
  };
  // A line is written once the answer has gone out, so the client may see
  // the answer first: the sign-in's own lines are waited for, and the
  // lines are matched in any order.
  QByteArray before;
  for (int tries = 0; tries < 500 && before.count(" /login ") < 2; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    before = desk.standardOutput();
  }
  ASSERT_EQ(before.count(" /login "), 2) << before.constData();
  for (const Asked& a : asked) Exchange(desk.port(), a.request);
  EXPECT_EQ(desk.terminate(), 0);  // every line is out once the desk has ended
  const QList<QByteArray> lines = desk.standardOutput().mid(before.size()).trimmed().split('\n');
  std::size_t expected = 0;
  for (const Asked& a : asked) {
    if (a.line.isEmpty()) continue;
    ++expected;
    int matching = 0;
    for (const QByteArray& line : lines) matching += line.contains(" " + a.line) ? 1 : 0;
    EXPECT_EQ(matching, 1) << a.line.constData();
  }
  EXPECT_EQ(std::size_t(lines.size()), expected) << desk.standardOutput().constData();
  for (const QByteArray& line : lines) {
    const QList<QByteArray> fields = line.split(' ');
    ASSERT_EQ(fields.size(), 7) << line.constData();
    EXPECT_TRUE(QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs).isValid()) << line.constData();
    EXPECT_EQ(fields[1], "127.0.0.1");
    EXPECT_FALSE(line.contains(secret)) << line.constData();
    EXPECT_FALSE(line.contains(session)) << line.constData();
  }
}

}  // namespace
}  // namespace pralix::desk::test
