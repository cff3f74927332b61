// Alerts from the event to the receiver, on SQLite and PostgreSQL: channels
// and rules at the real pralix-desk's command line, the fan-out of each
// event in its own transaction, and the delivery worker's rounds under a
// clock the test sets, sending through libcurl to real receivers on
// loopback (a webhook receiver that checks signatures, Debian's aiosmtpd).

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "alerts/curl_alert_transport.h"
#include "alerts/delivery_worker.h"
#include "records/finding_names.h"
#include "store/finding_event_log.h"
#include "store/migrated_connection.h"
#include "store/sql_delivery_queue.h"
#include "support/alert_receivers.h"
#include "support/desk_database_rig.h"
#include "support/desk_process.h"
#include "support/fresh_database.h"
#include "support/sample_records.h"

namespace pralix::desk::test {
namespace {

// The sample record is stored at kT0, and now_ starts one minute later. That minute is why the
// e-mail test expects a Date header of 08:01:00.
constexpr qint64 kT0 = 1796803200000;  // 2026-12-09T08:00:00Z
// This is the printer of the sample record and the default printer of Event, so printer_url and
// the e-mail subject end with it.
const QString kPrinter = QStringLiteral("AG100482");

// Every test runs once per DatabaseKind, on the two instances listed at the end of the file.
class AlertDeliveryTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT(database_);
    // A port of zero means the webhook receiver did not start, and the test stops showing the
    // receiver's own error.
    ASSERT_NE(webhooks_.port(), 0) << webhooks_.error().toStdString();
    // Storing a record before each test gives events for kPrinter values to report, such as the
    // bpdi that the first test compares with SampleValues.
    database_.open()->store({SampleRecord(kPrinter, 1, QStringLiteral("k1"), kT0)});
  }

  QString url() const { return database_.url(); }
  DeskRun Desk(const QStringList& args) { return RunDeskOn(url(), args); }
  QStringList Rows(const QString& sql) { return SqlRows(url(), sql); }

  // A webhook channel to the receiver's path, its secret given to the
  // receiver, and a rule for the findings.
  void Webhook(const QString& name, const QString& path, const QString& findings = QLatin1String(finding::kFreeZBelow45),
               const QStringList& extra = {}) {
    // channel add is expected to print two lines, and the second line ends with the generated
    // signing secret.
    const DeskRun added = Desk(QStringList{QStringLiteral("channel"), QStringLiteral("add"), QStringLiteral("webhook"), name,
                                           webhooks_.url(path)} + extra);
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    const QList<QByteArray> lines = added.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << added.out.toStdString();
    // The secret is the last space-separated word of that line. It must be "whsec_" plus 32
    // characters, 38 in all.
    const QString secret = QString::fromUtf8(lines[1].mid(lines[1].lastIndexOf(' ') + 1));
    ASSERT_TRUE(secret.startsWith(QLatin1String("whsec_")) && secret.size() == 6 + 32) << secret.toStdString();
    // Once the receiver has the secret, it checks each request's signature and reports
    // signature_ok with it.
    webhooks_.setSecret(path, secret);
    // The rule is named after the channel with "-rule" appended, which is the "ops-rule" the rule
    // list test expects.
    Rule(name + QStringLiteral("-rule"), name, findings);
  }

  void Rule(const QString& name, const QString& channel, const QString& findings, const QStringList& extra = {}) {
    const DeskRun added = Desk(QStringList{QStringLiteral("rule"), QStringLiteral("add"), name, QStringLiteral("--channel"),
                                           channel, QStringLiteral("--finding"), findings} + extra);
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  }

  // An event written as the findings step writes it: in a transaction of
  // its own, through the one function that appends events.
  qint64 Event(const QString& finding, const QString& type = QLatin1String(finding_event::kOpened), int days = 0,
               const QString& dealer = QString(), const QString& ibfm = kPrinter) {
    // Each event gets a fresh migrated connection at the test's time, separate from the worker's
    // queue.
    MigratedConnection opened = OpenMigratedConnection(*ParseDatabaseUrl(url(), nullptr), now_);
    // The event, and whatever AppendFindingEvent writes with it, become visible to the worker and
    // to Rows only at the COMMIT below.
    opened.connection->execute(opened.dialect->beginWrite());
    FindingEvent event;
    event.ibfm = ibfm;
    event.dealer = dealer;
    event.type = type;
    event.finding = finding;
    event.days = days;
    event.happenedAtMs = now_;
    // The returned id is what the receivers see, as webhook_id "evt_<id>" and in the e-mail
    // Message-ID.
    const qint64 id = AppendFindingEvent(*opened.connection, event);
    opened.connection->execute(QStringLiteral("COMMIT"));
    return id;
  }

  // One round of a desk's worker at the test's time.
  int Round(const QString& owner = QStringLiteral("desk-a")) {
    // The queue is opened once per test and reused, while a new worker is built for each round
    // under the given owner.
    if (!queue_) queue_ = OpenDeliveryQueue(*ParseDatabaseUrl(url(), nullptr), now_);
    DeliveryWorkerSettings settings;
    settings.owner = owner;
    // printer_url in delivered bodies is this URL followed by /printers/ and the printer's ibfm.
    settings.publicUrl = QStringLiteral("https://desk.example.com");
    // The worker's clock reads now_, so the tests move time only by changing now_, never by
    // waiting.
    DeliveryWorker worker(*queue_, transport_, settings, [this] { return now_; });
    return worker.runRound();
  }

  QString Delivery(qint64 event) {
    // The result is "state attempts last_error", with "-" for a null error. Several rows for one
    // event are joined with ';'.
    return Rows(QStringLiteral("SELECT state || ' ' || attempts || ' ' || COALESCE(last_error, '-') FROM deliveries"
                               " WHERE event_id = %1").arg(event)).join(QLatin1Char(';'));
  }
  qint64 NextAttempt(qint64 event) {
    return SqlValue(url(), QStringLiteral("SELECT next_attempt_at FROM deliveries WHERE event_id = %1").arg(event)).toLongLong();
  }
  // The receiver reports the request body as a string, which is parsed here into its JSON object.
  QJsonObject Body(const QJsonObject& received) {
    return QJsonDocument::fromJson(received.value(QStringLiteral("body")).toString().toUtf8()).object();
  }

  FreshDatabase database_{GetParam()};
  AlertReceiver webhooks_{AlertReceiver::Kind::Webhook};
  CurlAlertTransport transport_;
  std::unique_ptr<DeliveryQueue> queue_;
  // now_ starts one minute after kT0, the time of the sample record.
  qint64 now_ = kT0 + 60'000;
  // This is a scratch folder for files the command-line test needs, such as password files.
  QTemporaryDir folder_;
};

TEST_P(AlertDeliveryTest, AnEventARuleHearsIsDeliveredOnceSignedAndOthersNotAtAll) {
  Webhook(QStringLiteral("ops"), QStringLiteral("/ok"));
  const qint64 heard = Event(QLatin1String(finding::kFreeZBelow45));
  Event(QLatin1String(finding::kClockOff));  // no rule names it
  // Only the first event makes a delivery row, because kClockOff is named by no rule.
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM deliveries")), QStringList{QStringLiteral("1")});

  EXPECT_EQ(Round(), 1);
  // A delivered row is not claimed again, so the next round finds nothing.
  EXPECT_EQ(Round(), 0) << "delivered is done";
  const QList<QJsonObject> received = webhooks_.received();
  ASSERT_EQ(received.size(), 1);
  EXPECT_TRUE(received[0].value(QStringLiteral("signature_ok")).toBool());
  EXPECT_EQ(received[0].value(QStringLiteral("webhook_id")).toString(), QStringLiteral("evt_%1").arg(heard));
  // The signing timestamp is the worker's clock in whole seconds: now_ / 1000.
  EXPECT_EQ(received[0].value(QStringLiteral("webhook_timestamp")).toString(), QString::number(now_ / 1000));
  EXPECT_EQ(received[0].value(QStringLiteral("content_type")).toString(), QStringLiteral("application/json"));
  const QJsonObject body = Body(received[0]);
  EXPECT_EQ(body.value(QStringLiteral("type")).toString(), QStringLiteral("finding.opened"));
  const QJsonObject data = body.value(QStringLiteral("data")).toObject();
  EXPECT_EQ(data.value(QStringLiteral("finding")).toString(), QStringLiteral("free-z-below-45"));
  EXPECT_EQ(data.value(QStringLiteral("ibfm")).toString(), kPrinter);
  EXPECT_EQ(data.value(QStringLiteral("values")).toObject().value(QStringLiteral("bpdi")).toString(),
            SampleValues(kPrinter, 1)[kBpdi]);
  EXPECT_EQ(data.value(QStringLiteral("printer_url")).toString(), QStringLiteral("https://desk.example.com/printers/AG100482"));
  EXPECT_EQ(Delivery(heard), QStringLiteral("delivered 1 -"));
  const QJsonArray channels = QJsonDocument::fromJson(Desk({QStringLiteral("channel"), QStringLiteral("list"), QStringLiteral("--json")}).out).array();
  ASSERT_EQ(channels.size(), 1);
  // A successful delivery sets the channel's last_delivery_at and leaves its last_error null.
  EXPECT_FALSE(channels[0].toObject().value(QStringLiteral("last_delivery_at")).isNull());
  EXPECT_TRUE(channels[0].toObject().value(QStringLiteral("last_error")).isNull());
}

TEST_P(AlertDeliveryTest, AFailureIsRetriedWhenItsPauseIsOverWithTheSameWebhookId) {
  // The /fail/1 path answers 500 to the first attempt of each webhook id and 200 after that.
  Webhook(QStringLiteral("ops"), QStringLiteral("/fail/1"));
  const qint64 event = Event(QLatin1String(finding::kFreeZBelow45));
  EXPECT_EQ(Round(), 1);
  EXPECT_EQ(Delivery(event), QStringLiteral("pending 1 the receiver answered 500"));
  // The first pause is 5'000 ms from the failed attempt's time.
  EXPECT_EQ(NextAttempt(event), now_ + 5'000);
  // At 4'999 ms the row is still not due. One more millisecond makes it due exactly, which shows
  // that next_attempt_at itself counts as due.
  now_ += 4'999;
  EXPECT_EQ(Round(), 0) << "not due yet";
  now_ += 1;
  EXPECT_EQ(Round(), 1);
  EXPECT_EQ(Delivery(event), QStringLiteral("delivered 2 -"));
  const QList<QJsonObject> received = webhooks_.received();
  ASSERT_EQ(received.size(), 2);
  for (const QJsonObject& attempt : received) {
    EXPECT_EQ(attempt.value(QStringLiteral("webhook_id")).toString(), QStringLiteral("evt_%1").arg(event));
    EXPECT_TRUE(attempt.value(QStringLiteral("signature_ok")).toBool());
  }
  // The retry is signed with the later now_, not the first attempt's time, while its webhook_id
  // stays the same.
  EXPECT_EQ(received[1].value(QStringLiteral("webhook_timestamp")).toString(), QString::number(now_ / 1000))
      << "each attempt signs its own time";
}

TEST_P(AlertDeliveryTest, EventsOfOnePrinterGoInOrderAFailedOneHoldingBackTheNext) {
  Webhook(QStringLiteral("ops"), QStringLiteral("/fail/1"), QStringLiteral("free-z-below-45,clock-off"));
  const qint64 first = Event(QLatin1String(finding::kFreeZBelow45));
  const qint64 second = Event(QLatin1String(finding::kClockOff));
  // In round one the first event fails with 500. The second event, for the same printer, is held
  // back and not even tried.
  EXPECT_EQ(Round(), 1) << "the second waits for the first";
  now_ += 5'000;
  // After the pause, this round delivers the first event. The next round sends the second, whose
  // own first attempt fails.
  EXPECT_EQ(Round(), 1);
  EXPECT_EQ(Round(), 1);
  QStringList order;
  for (const QJsonObject& attempt : webhooks_.received())
    order += attempt.value(QStringLiteral("webhook_id")).toString() + QLatin1Char('=') +
             QString::number(attempt.value(QStringLiteral("status")).toInt());
  EXPECT_EQ(order, (QStringList{QStringLiteral("evt_%1=500").arg(first), QStringLiteral("evt_%1=200").arg(first),
                                QStringLiteral("evt_%1=500").arg(second), }))
      << "the receiver fails each id's first attempt";
  // The second event now waits out its own pause with one attempt made.
  EXPECT_EQ(Delivery(second), QStringLiteral("pending 1 the receiver answered 500"));
}

TEST_P(AlertDeliveryTest, GoneDisablesTheChannelAtOnceAndKeepsItsDeliveries) {
  // /gone answers 410, which disables the channel at once instead of scheduling a retry.
  Webhook(QStringLiteral("ops"), QStringLiteral("/gone"));
  const qint64 event = Event(QLatin1String(finding::kFreeZBelow45));
  EXPECT_EQ(Round(), 1);
  // The delivery stays pending with its error and is neither given up nor deleted.
  EXPECT_EQ(Delivery(event), QStringLiteral("pending 1 the receiver answered 410 Gone"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT disabled_reason FROM alert_channels")), QStringList{QStringLiteral("the receiver answered 410 Gone")});
  // An hour is far beyond the 5'000 ms pause, so the delivery would be due if the channel were
  // still enabled.
  now_ += 3'600'000;
  EXPECT_EQ(Round(), 0) << "a disabled channel is sent nothing";
  // A new event for a disabled channel creates no delivery row, so the count stays at one.
  Event(QLatin1String(finding::kFreeZBelow45), QLatin1String(finding_event::kResolved));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM deliveries")), QStringList{QStringLiteral("1")})
      << "nor queued anything";
  const QJsonObject channel =
      QJsonDocument::fromJson(Desk({QStringLiteral("channel"), QStringLiteral("list"), QStringLiteral("--json")}).out).array()[0].toObject();
  EXPECT_TRUE(channel.value(QStringLiteral("disabled")).toBool());
  EXPECT_EQ(webhooks_.received().size(), 1);
}

TEST_P(AlertDeliveryTest, ARedirectIsNotFollowedAndASlowReceiverIsRetried) {
  Webhook(QStringLiteral("moved"), QStringLiteral("/redirect"));
  Webhook(QStringLiteral("slow"), QStringLiteral("/slow"));
  const qint64 event = Event(QLatin1String(finding::kFreeZBelow45));
  // One event with two channels gives two deliveries, and both are attempted in the same round.
  EXPECT_EQ(Round(), 2);
  QStringList deliveries = Rows(QStringLiteral(
      "SELECT alert_channels.name || ' ' || deliveries.state || ' ' || deliveries.last_error FROM deliveries"
      " JOIN alert_channels ON alert_channels.id = deliveries.channel_id ORDER BY alert_channels.name"));
  // The slow receiver is cut off after 10 s, and the error says so.
  EXPECT_EQ(deliveries, (QStringList{QStringLiteral("moved pending the receiver answered 302, a redirect, which is not followed"),
                                     QStringLiteral("slow pending no answer within 10 s")}));
  QStringList paths;
  for (const QJsonObject& attempt : webhooks_.received()) paths += attempt.value(QStringLiteral("path")).toString();
  EXPECT_FALSE(paths.contains(QStringLiteral("/ok"))) << "the redirect's target saw nothing";
  // The pause counts from now_, the worker's clock, even though the slow request took real
  // seconds.
  EXPECT_EQ(NextAttempt(event), now_ + 5'000);
}

TEST_P(AlertDeliveryTest, ADeliveryThatKeepsFailingIsGivenUpAfterADay) {
  // /fail/1000 answers 500 to the first thousand attempts, so the delivery never succeeds within
  // the loop's reach.
  Webhook(QStringLiteral("ops"), QStringLiteral("/fail/1000"));
  const qint64 queued = now_;
  const qint64 event = Event(QLatin1String(finding::kFreeZBelow45));
  int rounds = 0;
  // The loop stops once the state leaves pending. The 100-round cap only keeps a broken schedule
  // from looping forever.
  while (Delivery(event).startsWith(QLatin1String("pending")) && rounds < 100) {
    EXPECT_EQ(Round(), 1);
    ++rounds;
    // Jumping the clock straight to next_attempt_at makes every round find the row exactly due.
    now_ = NextAttempt(event);
  }
  // The attempt count in the row must equal the number of rounds run.
  EXPECT_TRUE(Delivery(event).startsWith(QStringLiteral("given-up %1 the receiver answered 500").arg(rounds)));
  const qint64 givenUp = SqlValue(url(), QStringLiteral("SELECT given_up_at FROM deliveries")).toLongLong();
  // Giving up must happen between 23 and 24 hours after the event was queued, whatever the pauses
  // added up to.
  EXPECT_GE(givenUp, queued + 23 * 3'600'000LL);
  EXPECT_LE(givenUp, queued + 24 * 3'600'000LL);
  EXPECT_EQ(webhooks_.received().size(), rounds);
}

TEST_P(AlertDeliveryTest, ALeaseOfADeskThatDiedIsTakenOverWhenItRunsOut) {
  Webhook(QStringLiteral("ops"), QStringLiteral("/ok"));
  Event(QLatin1String(finding::kFreeZBelow45));
  // Desk A claims and dies before it sends.
  std::unique_ptr<DeliveryQueue> dead = OpenDeliveryQueue(*ParseDatabaseUrl(url(), nullptr), now_);
  // Desk A's lease runs until now_ + 300'000, which the 300'001 ms step below moves past.
  ASSERT_EQ(dead->claim(QStringLiteral("desk-a"), now_, now_ + 300'000, 10).size(), 1u);
  // While the lease holds, desk B finds nothing to claim.
  EXPECT_EQ(Round(QStringLiteral("desk-b")), 0) << "leased to desk A";
  now_ += 300'001;
  EXPECT_EQ(Round(QStringLiteral("desk-b")), 1);
  EXPECT_EQ(webhooks_.received().size(), 1);
  EXPECT_EQ(Rows(QStringLiteral("SELECT state FROM deliveries")), QStringList{QStringLiteral("delivered")});
}

TEST_P(AlertDeliveryTest, AStoppingWorkerReturnsWhatItClaimedUnsent) {
  Webhook(QStringLiteral("ops"), QStringLiteral("/ok"));
  Event(QLatin1String(finding::kFreeZBelow45));
  queue_ = OpenDeliveryQueue(*ParseDatabaseUrl(url(), nullptr), now_);
  DeliveryWorkerSettings settings;
  settings.owner = QStringLiteral("desk-a");
  // The last callable always answers true, so the worker is asked to stop in the middle of its
  // round.
  DeliveryWorker stopping(*queue_, transport_, settings, [this] { return now_; }, [] { return true; });
  EXPECT_EQ(stopping.runRound(), 1);
  // The stopping worker returned the delivery pending, with no attempt counted and no lease owner
  // left.
  EXPECT_EQ(Rows(QStringLiteral("SELECT state || ' ' || attempts || ' ' || COALESCE(lease_owner, '-') FROM deliveries")),
            QStringList{QStringLiteral("pending 0 -")});
  // Because nothing is leased, desk B can claim the delivery without waiting for any lease to run
  // out.
  EXPECT_EQ(Round(QStringLiteral("desk-b")), 1) << "another desk takes it at once";
  EXPECT_EQ(webhooks_.received().size(), 1);
}

TEST_P(AlertDeliveryTest, AChannelHearsItsDealersPrintersAndTheDaysItsRulesAskFor) {
  ASSERT_EQ(Desk({QStringLiteral("dealer"), QStringLiteral("add"), QStringLiteral("ACME"), QStringLiteral("Acme")}).exitCode, 0);
  // The admins channel has no dealer, so its rule hears the printers of every dealer and of none.
  Webhook(QStringLiteral("admins"), QStringLiteral("/ok"), QStringLiteral("runs-out-soon,pib-changed"));
  // The acme channel is bound to dealer ACME, so its pib-changed rule hears only ACME's printers.
  Webhook(QStringLiteral("acme"), QStringLiteral("/ok"), QStringLiteral("pib-changed"), {QStringLiteral("--dealer"), QStringLiteral("ACME")});
  // A second rule on the acme channel asks for runs-out-soon events of 30 days.
  Rule(QStringLiteral("acme-soon"), QStringLiteral("acme"), QStringLiteral("runs-out-soon"), {QStringLiteral("--days"), QStringLiteral("30")});
  const struct {
    const char* what;
    const char* finding;
    int days;
    const char* dealer;
    const char* channels;
  } cases[] = {
      {"a printer of no dealer: the admins'", "pib-changed", 0, nullptr, "admins"},
      {"ACME's: both", "pib-changed", 0, "ACME", "acme admins"},
      {"another dealer's: the admins'", "pib-changed", 0, "BETA", "admins"},
      {"90 days: the rule without days", "runs-out-soon", 90, "ACME", "admins"},
      {"30 days: the rule of 30", "runs-out-soon", 30, "ACME", "acme"},
      {"60 days: no rule", "runs-out-soon", 60, "ACME", ""},
      {"a finding no rule names", "clock-off", 0, "ACME", ""},
  };
  for (const auto& c : cases) {
    const qint64 event = Event(QLatin1String(c.finding), QLatin1String(finding_event::kOpened), c.days,
                               c.dealer ? QLatin1String(c.dealer) : QString());
    // The channel names are sorted and joined with spaces, so an event no channel hears gives the
    // empty string.
    EXPECT_EQ(Rows(QStringLiteral("SELECT alert_channels.name FROM deliveries JOIN alert_channels"
                                  " ON alert_channels.id = deliveries.channel_id WHERE event_id = %1 ORDER BY 1")
                       .arg(event))
                  .join(QLatin1Char(' ')),
              QLatin1String(c.channels))
        << c.what;
  }
}

TEST_P(AlertDeliveryTest, ChannelTestExitsZeroWhenDeliveredElseOneWithTheError) {
  Webhook(QStringLiteral("ops"), QStringLiteral("/ok"));
  // /fail/99 fails the first 99 attempts of an id, so the broken channel's single test attempt
  // fails.
  Webhook(QStringLiteral("broken"), QStringLiteral("/fail/99"));
  // The event count is taken before the channel tests and compared again at the end.
  const QStringList events = Rows(QStringLiteral("SELECT COUNT(*) FROM finding_events"));
  const DeskRun ok = Desk({QStringLiteral("channel"), QStringLiteral("test"), QStringLiteral("ops")});
  EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
  EXPECT_EQ(ok.out, "test delivered to ops\n");
  const DeskRun broken = Desk({QStringLiteral("channel"), QStringLiteral("test"), QStringLiteral("broken")});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_EQ(broken.err, "pralix-desk: test to broken not delivered: the receiver answered 500\n");
  // A channel that does not exist sends nothing, which is why the receiver sees only two requests.
  const DeskRun missing = Desk({QStringLiteral("channel"), QStringLiteral("test"), QStringLiteral("nobody")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "pralix-desk: no channel nobody\n");
  const QList<QJsonObject> received = webhooks_.received();
  ASSERT_EQ(received.size(), 2);
  EXPECT_TRUE(received[0].value(QStringLiteral("signature_ok")).toBool());
  EXPECT_EQ(Body(received[0]).value(QStringLiteral("type")).toString(), QStringLiteral("test"));
  EXPECT_TRUE(received[0].value(QStringLiteral("webhook_id")).toString().startsWith(QLatin1String("test_")));
  // Booleans come back as 0/1 from SQLite and as false/true from PostgreSQL, so the expected rows
  // depend on the parameter.
  EXPECT_EQ(Rows(QStringLiteral("SELECT name || ' ' || COALESCE(last_error, '-') || ' ' || (last_delivery_at IS NOT NULL)"
                                " FROM alert_channels ORDER BY name")),
            (QStringList{QStringLiteral("broken the receiver answered 500 %1").arg(GetParam() == DatabaseKind::Sqlite ? "0" : "false"),
                         QStringLiteral("ops - %1").arg(GetParam() == DatabaseKind::Sqlite ? "1" : "true")}));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM finding_events")), events) << "a test is no event";
}

TEST_P(AlertDeliveryTest, AnEmailPerEventReachesTheSmtpServerAndARefusedRecipientIsTheChannelsError) {
  // This receiver is an SMTP server of its own, started for the e-mail tests only.
  AlertReceiver smtp(AlertReceiver::Kind::Smtp);
  ASSERT_NE(smtp.port(), 0) << smtp.error().toStdString();
  const QString server = QStringLiteral("smtp://127.0.0.1:%1").arg(smtp.port());
  // The refusing channel's single recipient is one the SMTP receiver refuses.
  for (const auto& [name, to] : {std::pair{"mail", "ops@example.rs,boss@example.rs"}, std::pair{"refusing", "refused@example.rs"}}) {
    const DeskRun added = Desk({QStringLiteral("channel"), QStringLiteral("add"), QStringLiteral("email"), QLatin1String(name),
                                QStringLiteral("--to"), QLatin1String(to), QStringLiteral("--smtp"), server,
                                QStringLiteral("--from"), QStringLiteral("desk@example.rs")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.out, QByteArray("added email channel ") + name + "\n");
    Rule(QLatin1String(name) + QStringLiteral("-rule"), QLatin1String(name), QLatin1String(finding::kFreeZBelow45));
  }
  const qint64 event = Event(QLatin1String(finding::kFreeZBelow45));
  // Both channels' deliveries are tried in one round, but only the mail channel's message is
  // accepted.
  EXPECT_EQ(Round(), 2);
  const QList<QJsonObject> received = smtp.received();
  ASSERT_EQ(received.size(), 1);
  EXPECT_EQ(received[0].value(QStringLiteral("mail_from")).toString(), QStringLiteral("desk@example.rs"));
  // A single message reaches both recipients of the mail channel.
  EXPECT_EQ(received[0].value(QStringLiteral("rcpt_tos")).toArray().size(), 2);
  const QString message = received[0].value(QStringLiteral("data")).toString();
  const qint64 mailChannel = SqlValue(url(), QStringLiteral("SELECT id FROM alert_channels WHERE name = 'mail'")).toLongLong();
  // The Message-ID joins the event id with the channel id, so each channel's copy of an event has
  // its own id.
  for (const QString& line : {QStringLiteral("Subject: Pralix Desk: free-z-below-45 AG100482 opened\r\n"),
                              QStringLiteral("Message-ID: <evt_%1.%2@pralix-desk>\r\n").arg(event).arg(mailChannel),
                              QStringLiteral("Date: Wed, 09 Dec 2026 08:01:00 +0000\r\n"),
                              QStringLiteral("Printer page: https://desk.example.com/printers/AG100482\r\n")})
    EXPECT_TRUE(message.contains(line)) << line.toStdString() << "\n" << message.toStdString();
  const QStringList errors = Rows(QStringLiteral("SELECT name || ': ' || COALESCE(last_error, '-') FROM alert_channels ORDER BY name"));
  ASSERT_EQ(errors.size(), 2);
  EXPECT_EQ(errors[0], QStringLiteral("mail: -"));
  // The refused recipient's error carries the SMTP prefix and the server's 550 reply.
  EXPECT_TRUE(errors[1].startsWith(QLatin1String("refusing: SMTP: ")) && errors[1].contains(QLatin1String("550")))
      << errors[1].toStdString();
}

TEST_P(AlertDeliveryTest, AServerWithoutTheStartTlsAskedForGetsNothingAndTheErrorIsShown) {
  AlertReceiver smtp(AlertReceiver::Kind::Smtp);
  ASSERT_NE(smtp.port(), 0) << smtp.error().toStdString();
  const DeskRun added = Desk({QStringLiteral("channel"), QStringLiteral("add"), QStringLiteral("email"), QStringLiteral("tls"),
                              QStringLiteral("--to"), QStringLiteral("ops@example.rs"), QStringLiteral("--smtp"),
                              QStringLiteral("smtp://127.0.0.1:%1").arg(smtp.port()), QStringLiteral("--starttls")});
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  Rule(QStringLiteral("tls-rule"), QStringLiteral("tls"), QLatin1String(finding::kFreeZBelow45));
  const qint64 event = Event(QLatin1String(finding::kFreeZBelow45));
  EXPECT_EQ(Round(), 1);
  // The message is not sent when the upgrade is missing, so the receiver gets nothing.
  EXPECT_TRUE(smtp.received().isEmpty()) << "nothing in the clear";
  // The fields are split on '|' because the error text itself holds spaces.
  const QStringList fields = Rows(QStringLiteral("SELECT state || '|' || last_error FROM deliveries WHERE event_id = %1").arg(event))
                                 .value(0).split(QLatin1Char('|'));
  ASSERT_EQ(fields.size(), 2);
  EXPECT_EQ(fields[0], QStringLiteral("pending"));
  EXPECT_TRUE(fields[1].startsWith(QLatin1String("SMTP: "))) << fields[1].toStdString();
}

TEST_P(AlertDeliveryTest, TheCommandLineRefusesWhatWillNotDoInOneLineAndAddsNothing) {
  QFile loose(folder_.filePath(QStringLiteral("loose")));
  // "secret\n" is 7 bytes, so a short write fails the test here.
  ASSERT_TRUE(loose.open(QIODevice::WriteOnly) && loose.write("secret\n") == 7);
  loose.close();
  // Read permission for others is what makes the password file loose.
  loose.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  // The server URL is well formed, so in each e-mail case only the argument under test is wrong.
  const QString smtp = QStringLiteral("smtp://127.0.0.1:2525");
  // Several rule cases name the missing channel "nobody" yet expect a finding or --days error, so
  // those checks come before the channel lookup.
  const struct {
    QStringList args;
    int exit;
    QString error;
  } cases[] = {
      {{"channel", "add", "webhook", "<b>x</b>", "https://h.example/"}, 1,
       "the channel's name holds the markup character <; no channel added"},
      {{"channel", "add", "webhook", "x", "ftp://h.example/"}, 1,
       "\"ftp://h.example/\" is not a webhook URL: http:// or https:// expected; no channel added"},
      {{"channel", "add", "webhook", "x", "http://127.0.0.1:8080/dijagnostika"}, 1,
       "\"http://127.0.0.1:8080/dijagnostika\" points at the desk itself; no channel added"},
      {{"channel", "add", "webhook", "x", "https://h.example/", "--dealer", "NOPE"}, 1, "no dealer NOPE; no channel added"},
      {{"channel", "add", "email", "x", "--to", "a@example.rs", "--smtp", "smtp://h.example"}, 1,
       "--smtp needs smtp://HOST:PORT or smtps://HOST:PORT, not \"smtp://h.example\": the host and port are needed; no channel added"},
      {{"channel", "add", "email", "x", "--to", "a@example.rs\nBcc: b@example.rs", "--smtp", smtp}, 1,
       "\"a@example.rs⟨U+000A⟩Bcc: b@example.rs\" is not an e-mail address: local@domain expected; no channel added"},
      {{"channel", "add", "email", "x", "--to", "a@example.rs", "--smtp", smtp, "--user", "u", "--password-file",
        loose.fileName()}, 1,
       QStringLiteral("the password file %1 may be read or written by others than its owner (chmod 600 it); no channel added")
           .arg(loose.fileName())},
      {{"channel", "add", "email", "x", "--to", "a@example.rs", "--smtp", smtp, "--user", "u", "--password-file",
        folder_.filePath(QStringLiteral("none"))}, 1,
       QStringLiteral("the password file %1 is missing; no channel added").arg(folder_.filePath(QStringLiteral("none")))},
      {{"channel", "add", "email", "x", "--to", "a@example.rs", "--smtp", smtp, "--user", "u"}, 2,
       "--user and --password-file go together"},
      {{"rule", "add", "r", "--channel", "nobody", "--finding", "clock-off"}, 1, "no channel nobody; no rule added"},
      {{"rule", "add", "r", "--channel", "nobody", "--finding", "clock-of"}, 1,
       "\"clock-of\" is not a finding: one of free-z-below-45"},
      {{"rule", "add", "r", "--channel", "nobody", "--finding", "clock-off", "--days", "30"}, 1,
       "--days is for runs-out-soon and not-seen, which the rule does not name; no rule added"},
      {{"channel", "remove", "nobody"}, 1, "no channel nobody"},
  };
  for (const auto& c : cases) {
    const DeskRun run = Desk(c.args);
    EXPECT_EQ(run.exitCode, c.exit) << c.args.join(' ').toStdString();
    const QString error = QString::fromUtf8(run.err);
    // startsWith lets a message continue past the expected text, as the finding list does after
    // its first name.
    EXPECT_TRUE(error.startsWith(QStringLiteral("pralix-desk: ") + c.error)) << error.toStdString();
    // Only exit code 1 errors must fit on one line. The exit 2 case may print more, such as usage.
    if (c.exit == 1) {
      EXPECT_EQ(error.count(QLatin1Char('\n')), 1) << error.toStdString();
    }
  }
  // No refused command may leave a channel or a rule behind.
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM alert_channels")), QStringList{QStringLiteral("0")});
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM alert_rules")), QStringList{QStringLiteral("0")});
}

TEST_P(AlertDeliveryTest, ListsShowWhatWasAddedAndRemovingAChannelTakesItsRules) {
  Webhook(QStringLiteral("ops"), QStringLiteral("/ok"), QStringLiteral("runs-out-soon,not-seen"));
  Rule(QStringLiteral("soon"), QStringLiteral("ops"), QStringLiteral("runs-out-soon"), {QStringLiteral("--days"), QStringLiteral("30")});
  // The rule that does not name --days lists days as null.
  EXPECT_EQ(Desk({QStringLiteral("rule"), QStringLiteral("list"), QStringLiteral("--json")}).out,
            "[{\"channel\":\"ops\",\"days\":null,\"findings\":[\"runs-out-soon\",\"not-seen\"],\"name\":\"ops-rule\"},"
            "{\"channel\":\"ops\",\"days\":30,\"findings\":[\"runs-out-soon\"],\"name\":\"soon\"}]\n");
  EXPECT_EQ(Desk({QStringLiteral("channel"), QStringLiteral("list"), QStringLiteral("--json")}).out,
            "[{\"dealer\":null,\"disabled\":false,\"disabled_reason\":null,\"kind\":\"webhook\",\"last_delivery_at\":null,"
            "\"last_error\":null,\"name\":\"ops\"}]\n");
  // A rule name already in use is refused even with another finding.
  const DeskRun duplicate = Desk({QStringLiteral("rule"), QStringLiteral("add"), QStringLiteral("soon"), QStringLiteral("--channel"),
                                  QStringLiteral("ops"), QStringLiteral("--finding"), QStringLiteral("not-seen")});
  EXPECT_EQ(duplicate.err, "pralix-desk: a rule soon exists already; no rule added\n");
  // A not-seen event heard by ops-rule creates a delivery, which removing the channel must also
  // take away.
  Event(QLatin1String(finding::kNotSeen), QLatin1String(finding_event::kOpened), 90);
  const DeskRun removed = Desk({QStringLiteral("channel"), QStringLiteral("remove"), QStringLiteral("ops")});
  // Both rules on the channel, ops-rule and soon, are removed with it.
  EXPECT_EQ(removed.out, "removed channel ops and its 2 rules\n");
  EXPECT_EQ(Rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM alert_rules) + (SELECT COUNT(*) FROM deliveries)")),
            QStringList{QStringLiteral("0")});
  // After the channel is removed, its rule soon is gone too.
  EXPECT_EQ(Desk({QStringLiteral("rule"), QStringLiteral("remove"), QStringLiteral("soon")}).err, "pralix-desk: no rule soon\n");
}

TEST_P(AlertDeliveryTest, ADealerWithAnAlertChannelIsNotRemovedAndSaysWhy) {
  ASSERT_EQ(Desk({QStringLiteral("dealer"), QStringLiteral("add"), QStringLiteral("SRV-NS"), QStringLiteral("Servis")}).exitCode, 0);
  ASSERT_EQ(Desk({QStringLiteral("channel"), QStringLiteral("add"), QStringLiteral("webhook"), QStringLiteral("ns"),
                  QStringLiteral("https://h.example/"), QStringLiteral("--dealer"), QStringLiteral("SRV-NS")})
                .exitCode,
            0);
  const DeskRun refused = Desk({QStringLiteral("dealer"), QStringLiteral("remove"), QStringLiteral("SRV-NS")});
  EXPECT_EQ(refused.exitCode, 1);
  // The refusal lists every kind of dependent with its count, the zeros included.
  EXPECT_EQ(refused.err,
            "pralix-desk: dealer SRV-NS still has 0 printers, 0 users, 0 tokens and 0 rules and 1 alert channel; "
            "nothing removed\n");
  ASSERT_EQ(Desk({QStringLiteral("channel"), QStringLiteral("remove"), QStringLiteral("ns")}).exitCode, 0);
  // With its alert channel removed, the dealer can be removed.
  EXPECT_EQ(Desk({QStringLiteral("dealer"), QStringLiteral("remove"), QStringLiteral("SRV-NS")}).exitCode, 0);
}

TEST_P(AlertDeliveryTest, TwoDesksOnOneDatabaseDeliverEachEventOnce) {
  Webhook(QStringLiteral("ops"), QStringLiteral("/ok"), QStringLiteral("free-z-below-45,clock-off"));
  QStringList expected;
  for (int i = 0; i < 12; ++i) {
    // i % 4 spreads the 12 events over four printers, three each, with the findings alternating.
    const QString ibfm = QStringLiteral("AG10%1").arg(i % 4);
    expected += QStringLiteral("evt_%1").arg(Event(QLatin1String(i % 2 ? finding::kClockOff : finding::kFreeZBelow45),
                                                   QLatin1String(finding_event::kOpened), 0, QString(), ibfm));
  }
  // Each desk its own thread and connection, running rounds until nothing
  // is left, at the same time.
  std::atomic<int> claimed{0};
  const auto desk = [&](const QString& owner) {
    std::unique_ptr<DeliveryQueue> queue = OpenDeliveryQueue(*ParseDatabaseUrl(url(), nullptr), now_);
    CurlAlertTransport transport;
    DeliveryWorkerSettings settings;
    settings.owner = owner;
    // A batch of 2 keeps either desk from claiming everything in one round, so the two desks
    // compete.
    settings.batch = 2;
    DeliveryWorker worker(*queue, transport, settings, [this] { return now_; });
    // idle goes back to 0 after any round that handled something. A desk stops only after three
    // empty rounds in a row.
    for (int idle = 0; idle < 3;) {
      const int round = worker.runRound();
      // Both threads add to claimed, so it is atomic.
      claimed += round;
      idle = round == 0 ? idle + 1 : 0;
    }
  };
  std::thread a(desk, QStringLiteral("desk-a"));
  std::thread b(desk, QStringLiteral("desk-b"));
  a.join();
  b.join();
  // Twelve claims in total across both desks means no event was claimed twice.
  EXPECT_EQ(claimed.load(), 12);
  QStringList received;
  for (const QJsonObject& attempt : webhooks_.received()) received += attempt.value(QStringLiteral("webhook_id")).toString();
  received.sort();
  expected.sort();
  // Both lists are sorted first, since the two desks deliver in no fixed order between them.
  EXPECT_EQ(received, expected) << "each event once";
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM deliveries WHERE state = 'delivered'")), QStringList{QStringLiteral("12")});
}

TEST_P(AlertDeliveryTest, TheServingDeskDeliversOnItsOwnThreadAndStopsCleanly) {
  Webhook(QStringLiteral("ops"), QStringLiteral("/ok"));
  // The public URL ends with a slash, and the printer_url checked below still has a single slash
  // before printers.
  DeskServer desk(url(), {QStringLiteral("--public-url"), QStringLiteral("https://desk.example.com/")});
  ASSERT_TRUE(desk.ok()) << desk.error().toStdString();
  const qint64 event = Event(QLatin1String(finding::kFreeZBelow45));
  // The desk looks every second; a minute is room for a busy machine.
  QElapsedTimer waited;
  waited.start();
  while (!Delivery(event).startsWith(QLatin1String("delivered")) && waited.elapsed() < 60'000) QThread::msleep(100);
  EXPECT_EQ(Delivery(event), QStringLiteral("delivered 1 -"));
  // A terminated desk that stops its delivery thread properly exits with 0.
  EXPECT_EQ(desk.terminate(), 0);
  const QList<QJsonObject> received = webhooks_.received();
  ASSERT_EQ(received.size(), 1);
  EXPECT_TRUE(received[0].value(QStringLiteral("signature_ok")).toBool());
  EXPECT_EQ(Body(received[0]).value(QStringLiteral("data")).toObject().value(QStringLiteral("printer_url")).toString(),
            QStringLiteral("https://desk.example.com/printers/AG100482"));
}

// KindName gives each instance the name of its database.
INSTANTIATE_TEST_SUITE_P(BothDatabases, AlertDeliveryTest, ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         KindName);

}  // namespace
}  // namespace pralix::desk::test
