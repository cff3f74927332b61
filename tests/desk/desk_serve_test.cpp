// The real pralix-desk program over real loopback HTTP, on real databases.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>
#include <thread>

#include "support/desk_process.h"
#include "support/fresh_database.h"
#include "support/postgres_cluster.h"
#include "support/raw_http.h"
#include "support/sample_records.h"

namespace pralix::desk::test {
namespace {

// Collects the object's keys into a set, so the key checks below ignore the order the JSON lists
// them in.
QSet<QString> KeySet(const QJsonObject& object) {
  const QStringList keys = object.keys();
  return QSet<QString>(keys.begin(), keys.end());
}

// Builds idempotency keys such as "key-3"; the same n always yields the same key, which is how the
// tests resend a record.
QByteArray Key(int n) { return "key-" + QByteArray::number(n); }

// A body of exactly size bytes (h6l padded).
QByteArray BodyOfSize(qsizetype size) {
  QByteArray body = SampleBody(QStringLiteral("AG123456"));
  // Inserts a run of 'x' right after "&h6l=" (5 bytes, hence the +5), lengthening the h6l value
  // until the whole body is exactly size bytes; size must be at least the sample body's own
  // length.
  return body.insert(body.indexOf("&h6l=") + 5, QByteArray(size - body.size(), 'x'));
}

// One refused-request case: a label for failure messages, the raw request bytes, and the status
// the desk must answer.
struct BadRequest {
  const char* what;
  QByteArray request;
  int status;
};

TEST(DeskServe, EveryRefusedRequestStoresNothing) {
  FreshDatabase database(DatabaseKind::Sqlite);
  DeskServer desk(database.url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  const QByteArray good = SampleBody(QStringLiteral("AG123456"));
  const QByteArray form = "application/x-www-form-urlencoded";
  // The 65537-byte case is one byte over the 65536-byte body that is accepted in the next test; "a
  // field missing" cuts the body at "&h6l=", dropping h6l and everything after it.
  const BadRequest cases[] = {
      {"another path", BuildRequest("POST", "/dijagnostika/", {{"Content-Type", form}}, good), 404},
      {"an unknown path", BuildRequest("GET", "/dijagnostika.php", {}, ""), 404},
      {"GET", BuildRequest("GET", "/dijagnostika", {}, ""), 405},
      {"PUT", BuildRequest("PUT", "/dijagnostika", {{"Content-Type", form}}, good), 405},
      {"another content type", BuildRequest("POST", "/dijagnostika", {{"Content-Type", "text/plain"}}, good), 415},
      {"no content type", BuildRequest("POST", "/dijagnostika", {}, good), 415},
      {"65537 bytes", DiagDataPost(BodyOfSize(65537)), 413},
      {"a field missing", DiagDataPost(good.left(good.indexOf("&h6l="))), 400},
      {"a field twice", DiagDataPost(good + "&plu=1"), 400},
      {"an unknown field", DiagDataPost(good + "&pin=1"), 400},
      {"bad percent-encoding", DiagDataPost(QByteArray(good).replace("plu=150", "plu=%4")), 400},
      {"not UTF-8", DiagDataPost(QByteArray(good).replace("plu=150", "plu=%C0%AF")), 400},
      {"a key of 256 characters", DiagDataPost(good, {{"Idempotency-Key", QByteArray(256, 'k')}}), 400},
      {"a key with a control character", DiagDataPost(good, {{"Idempotency-Key", "a\x7f"}}), 400},
  };
  for (const BadRequest& c : cases) {
    const HttpReply reply = Exchange(desk.port(), c.request);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_FALSE(reply.body.isEmpty()) << c.what;
    // Only 405 answers must name the allowed method.
    if (c.status == 405) {
      EXPECT_EQ(reply.header("Allow"), "POST") << c.what;
    }
  }
  // A good post after all the refusals still succeeds, so the count below shows that every refused
  // request stored nothing, not that the desk stopped storing.
  EXPECT_EQ(Exchange(desk.port(), DiagDataPost(good)).status, 200);
  EXPECT_EQ(database.open()->recordCount(), 1);
  EXPECT_EQ(desk.terminate(), 0);
}

TEST(DeskServe, KeepsTheBodyByteForByteAndTheCommandLineShowsIt) {
  FreshDatabase database(DatabaseKind::Sqlite);
  DeskServer desk(database.url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  // Lower-case hex, a literal "+" as %2B, spaces as "+", CR LF, empty values.
  const QByteArray body =
      "ibfm=AG123456&pib=&fw=1.22SR+09NOV03+1230%2cBB78&jx=10.0%2F10.2.5&tg=010110000&bpdi=12&plu=150"
      "&cp=COM3%2FSer&diff=%2B00%3A45&h6l=%C5%A0umadija+1%0D%0A%0D%0AB%0D%0AC%0D%0AD%0D%0AE%0D%0ADIAG%0A";
  // The Pralix-Version header comes back as the record's "version" field; the body itself carries
  // no version.
  EXPECT_EQ(Exchange(desk.port(), DiagDataPost(body, {{"Pralix-Version", "10.2.350"}})).status, 200);
  // 65536 bytes is the largest body accepted; the Pralix-Tested-At header gives this record its
  // test time.
  EXPECT_EQ(Exchange(desk.port(), DiagDataPost(BodyOfSize(65536), {{"Pralix-Tested-At", "2026-12-09T08:15:02Z"}})).status, 200);
  // Records come back ordered by test time, not by arrival: the padded post arrived second but
  // sorts first.
  const std::vector<DiagRecord> kept = database.open()->recordsOf(QStringLiteral("AG123456"));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].rawBody, BodyOfSize(65536));  // tested before the other arrived
  EXPECT_EQ(kept[1].rawBody, body);
  // Stored values are percent-decoded (%2B to "+", %3A to ":"), while rawBody keeps the bytes
  // exactly as sent.
  EXPECT_EQ(kept[1].values[kDiff], QStringLiteral("+00:45"));
  // %C5%A0 decodes as UTF-8 to "Š", "+" becomes a space, and %0D%0A becomes CR LF.
  EXPECT_EQ(kept[1].values[kH6l], QString::fromUtf8("Šumadija 1\r\n\r\nB\r\nC\r\nD\r\nE\r\nDIAG\n"));
  // The loopback connection's peer address is recorded with each record.
  EXPECT_EQ(kept[1].clientAddress, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(desk.terminate(), 0);

  // The desk has exited, so the command line reads the same database file on its own.
  const DeskRun records = RunDesk({QStringLiteral("records"), QStringLiteral("AG123456"), QStringLiteral("--json"),
                                   QStringLiteral("--database"), database.url()});
  ASSERT_EQ(records.exitCode, 0) << records.err.constData();
  const QJsonArray list = QJsonDocument::fromJson(records.out).array();
  ASSERT_EQ(list.size(), 2);
  const QJsonObject last = list.at(1).toObject();
  // The JSON names h6l "header" and leaves out the raw body and the client address.
  EXPECT_EQ(KeySet(last),
            (QSet<QString>{"ibfm", "pib", "fw", "jx", "tg", "bpdi", "plu", "cp", "diff", "header", "tested_at",
                           "received_at", "version"}));
  // From h6l "Šumadija 1\r\n\r\nB…E\r\nDIAG\n" the array holds the six CR LF–ended lines, the
  // empty second line kept as ""; the trailing "DIAG" line is not among them.
  EXPECT_EQ(last.value("header").toArray(), QJsonArray::fromStringList({QString::fromUtf8("Šumadija 1"), "", "B", "C", "D", "E"}));
  EXPECT_EQ(last.value("tested_at"), last.value("received_at"));  // no test time: the arrival stands in
  EXPECT_EQ(last.value("version").toString(), "10.2.350");
  EXPECT_EQ(list.at(0).toObject().value("tested_at").toString(), "2026-12-09T08:15:02.000Z");
  // Without a Pralix-Version header the version is JSON null rather than an empty string.
  EXPECT_TRUE(list.at(0).toObject().value("version").isNull());

  const DeskRun printers = RunDesk({QStringLiteral("printers"), QStringLiteral("--json"), QStringLiteral("--database"), database.url()});
  ASSERT_EQ(printers.exitCode, 0) << printers.err.constData();
  const QJsonObject printer = QJsonDocument::fromJson(printers.out).array().at(0).toObject();
  EXPECT_EQ(KeySet(printer),
            (QSet<QString>{"ibfm", "pib", "fw", "jx", "tg", "bpdi", "plu", "cp", "diff", "header", "first_seen",
                           "last_seen", "records", "dealer", "free_z_45_on", "runs_out_on"}));
  EXPECT_TRUE(printer.value("dealer").isNull());  // assigned to no dealer
  EXPECT_EQ(printer.value("records").toInt(), 2);
  // first_seen is the earliest test time of the printer's records, here the padded post's header
  // time.
  EXPECT_EQ(printer.value("first_seen").toString(), "2026-12-09T08:15:02.000Z");
  // last_seen is the latest test time, here the first post's arrival, which stands in for its
  // missing test time.
  EXPECT_EQ(printer.value("last_seen"), last.value("received_at"));
  // The printer shows the values of its latest record, the first post with the decoded diff.
  EXPECT_EQ(printer.value("diff").toString(), "+00:45");
}

TEST(DeskServe, OneRecordPerIdempotencyKey) {
  FreshDatabase database(DatabaseKind::Sqlite);
  DeskServer desk(database.url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  const QByteArray body = SampleBody(QStringLiteral("AG1"));
  const HttpReply first = Exchange(desk.port(), DiagDataPost(body, {{"Idempotency-Key", Key(1)}}));
  // Resending the same key with the same body is answered 200 again but adds no record.
  const HttpReply again = Exchange(desk.port(), DiagDataPost(body, {{"Idempotency-Key", Key(1)}}));
  // A second SampleBody argument makes a different body; under an already used key that is refused
  // with 422.
  const HttpReply other = Exchange(desk.port(), DiagDataPost(SampleBody(QStringLiteral("AG1"), 1), {{"Idempotency-Key", Key(1)}}));
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(other.status, 422);
  EXPECT_EQ(Exchange(desk.port(), DiagDataPost(body)).status, 200);
  EXPECT_EQ(Exchange(desk.port(), DiagDataPost(body)).status, 200);
  EXPECT_EQ(database.open()->recordCount(), 3);  // the keyed one once, the two without a key each
}

TEST(DeskServe, SigtermAnswersTheRequestsInFlightAndStoresEachOne) {
  FreshDatabase database(DatabaseKind::Sqlite);
  DeskServer desk(database.url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  // Enough connections that many posts are still unanswered when the signal arrives.
  constexpr int kConnections = 24;
  std::vector<std::unique_ptr<HttpConnection>> connections;
  // One answered exchange per connection first: the desk has accepted each.
  for (int i = 0; i < kConnections; ++i) {
    connections.push_back(std::make_unique<HttpConnection>(desk.port()));
    ASSERT_TRUE(connections.back()->send(BuildRequest("GET", "/dijagnostika", {}, "")));
    // The GET is refused with 405 and stores nothing, so only the posts below add to the record
    // count.
    ASSERT_EQ(connections.back()->receive().status, 405);
  }
  for (int i = 0; i < kConnections; ++i)
    ASSERT_TRUE(connections[i]->send(DiagDataPost(SampleBody(QStringLiteral("AG%1").arg(i)), {{"Idempotency-Key", Key(i)}})));
  // The signal arrives while all 24 posts are unanswered; each must still get its 200 before the
  // desk exits.
  desk.sendTerminate();
  for (int i = 0; i < kConnections; ++i) EXPECT_EQ(connections[i]->receive().status, 200) << i;
  EXPECT_EQ(desk.waitForExit(), 0);
  EXPECT_EQ(database.open()->recordCount(), kConnections);
}

// Startup against a PostgreSQL URL that cannot be reached must fail at once rather than serve.
TEST(DeskServe, AnUnreachableDatabaseEndsTheStartWithOneLine) {
  const DeskRun run = RunDesk({QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                               QStringLiteral("--database"), QStringLiteral("postgresql://desk@127.0.0.1:1/fleet")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_TRUE(run.err.startsWith("pralix-desk: cannot open the database postgresql://desk@127.0.0.1:1/fleet"))
      << run.err.constData();
  // Exactly one newline: the failure is reported as a single line.
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
}

TEST(DeskCommandLine, UsageErrorsHelpAndUnknownPrinters) {
  FreshDatabase database(DatabaseKind::Sqlite);
  // The records command without a printer id is a usage error: exit 2 with its usage on stderr.
  const DeskRun usage = RunDesk({QStringLiteral("records")});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_TRUE(usage.err.contains("Usage: pralix-desk records")) << usage.err.constData();
  // --help for each command prints its usage to stdout and exits 0.
  for (const char* command : {"serve", "printers", "records", "user", "token"}) {
    const DeskRun help = RunDesk({QString::fromLatin1(command), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0) << command;
    EXPECT_TRUE(help.out.startsWith("Usage: pralix-desk " + QByteArray(command))) << command;
  }
  const DeskRun missingFile = RunDesk({QStringLiteral("printers"), QStringLiteral("--database"), database.url()});
  EXPECT_EQ(missingFile.exitCode, 1);  // a reading command makes no database
  // Opening the database creates it, so the next command fails only because the printer is
  // unknown.
  database.open();
  const DeskRun unknown = RunDesk({QStringLiteral("records"), QStringLiteral("XX000000"), QStringLiteral("--json"),
                                   QStringLiteral("--database"), database.url()});
  EXPECT_EQ(unknown.exitCode, 1);
  // An unknown printer still prints valid JSON, an empty array, while exiting 1.
  EXPECT_EQ(QJsonDocument::fromJson(unknown.out).array(), QJsonArray());
}

class PostgresServeTest : public ::testing::Test {
 protected:
  FreshDatabase database_{DatabaseKind::Postgresql};
};

TEST_F(PostgresServeTest, TwoDesksOnOneDatabaseStoreEachRecordOnce) {
  SKIP_WITHOUT(database_);
  // Both start at once: one migrates, the other waits for it.
  std::unique_ptr<DeskServer> desks[2] = {std::make_unique<DeskServer>(database_.url()),
                                          std::make_unique<DeskServer>(database_.url())};
  ASSERT_TRUE(desks[0]->ok()) << desks[0]->error().constData();
  ASSERT_TRUE(desks[1]->ok()) << desks[1]->error().constData();

  const quint16 ports[2] = {desks[0]->port(), desks[1]->port()};
  // Four clients; each posts every record of its share to both desks.
  constexpr int kClients = 4, kPerClient = 15;
  std::vector<std::thread> clients;
  std::atomic<int> answered200{0};
  // 4 clients × 15 give keys 0…59, each key one record; i % 7 spreads them over printers AG0…AG6,
  // and i as the second argument makes each body distinct.
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      for (int i = c * kPerClient; i < (c + 1) * kPerClient; ++i) {
        const QByteArray request = DiagDataPost(SampleBody(QStringLiteral("AG%1").arg(i % 7), i), {{"Idempotency-Key", Key(i)}});
        // d runs i%2, i%2+1, so an even i goes to desk 0 and then desk 1 and an odd i the other
        // way round; the second send is a keyed resend.
        for (int d = (i % 2); d < (i % 2) + 2; ++d)
          if (Exchange(ports[d % 2], request).status == 200) ++answered200;
      }
    });
  for (std::thread& client : clients) client.join();
  // 2 × 4 × 15 = 120 answers, all 200: a keyed resend is answered 200 by either desk.
  EXPECT_EQ(answered200, 2 * kClients * kPerClient);
  const auto store = database_.open();
  // Sixty records despite 120 posts: each key is stored once across both desks.
  EXPECT_EQ(store->recordCount(), kClients * kPerClient);
  qint64 counted = 0;
  // Summing the per-printer counts must also give 60, so the printer rows agree with the records
  // under concurrent writes.
  for (const PrinterSummary& printer : store->printers()) counted += printer.recordCount;
  EXPECT_EQ(counted, kClients * kPerClient);
  EXPECT_EQ(desks[0]->terminate(), 0);
  EXPECT_EQ(desks[1]->terminate(), 0);
}

TEST_F(PostgresServeTest, ADatabaseFailureAnswers503AndTheDeskRecovers) {
  SKIP_WITHOUT(database_);
  DeskServer desk(database_.url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  // The database name is the URL's last path segment.
  const QString name = database_.url().section(QLatin1Char('/'), -1);
  PostgresCluster& cluster = *PostgresCluster::instance();
  EXPECT_EQ(Exchange(desk.port(), DiagDataPost(SampleBody(QStringLiteral("AG1"), 0))).status, 200);

  ASSERT_TRUE(cluster.runSql(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(name)));
  // New connections are refused and every existing one is ended, so the desk's own connection is
  // lost while it keeps running.
  ASSERT_TRUE(cluster.runSql(
      QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'").arg(name)));
  EXPECT_EQ(Exchange(desk.port(), DiagDataPost(SampleBody(QStringLiteral("AG1"), 1))).status, 503);

  // Connections are allowed again; the next post must succeed without restarting the desk.
  ASSERT_TRUE(cluster.runSql(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(name)));
  EXPECT_EQ(Exchange(desk.port(), DiagDataPost(SampleBody(QStringLiteral("AG1"), 2))).status, 200);
  const std::vector<DiagRecord> kept = database_.open()->recordsOf(QStringLiteral("AG1"));
  // Two records, not three: the post answered 503 was not stored, and kept[1] is the third body.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].rawBody, SampleBody(QStringLiteral("AG1"), 2));
  EXPECT_EQ(desk.terminate(), 0);
}

}  // namespace
}  // namespace pralix::desk::test
