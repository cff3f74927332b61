// The alerts' rules: what "channel add" and "rule add" take, the webhook's
// signature, body and answer, the e-mail's message and the retry schedule.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "alerts/alert_email.h"
#include "alerts/alert_input.h"
#include "alerts/channel_send.h"
#include "alerts/password_file.h"
#include "alerts/retry_schedule.h"
#include "alerts/webhook_payload.h"
#include "alerts/webhook_signature.h"

namespace pralix::desk {
namespace {

// Decodes the cases' byte literals as UTF-8, so a multibyte character reaches a check as one
// character.
QString Of(const char* utf8) { return QString::fromUtf8(utf8); }

// Each check of the command line's input: the text, and the start of the
// problem ("" when it will do).
struct InputCase {
  const char* what;
  // Each check maps input text to its problem message, empty when the input is accepted. The
  // lambdas in the test adapt checks of other shapes to this form.
  std::function<QString(const QString&)> check;
  const char* input;
  // Only the start of the message: the loop compares just this many leading characters, so wording
  // after it can change freely.
  const char* problem;
};

TEST(AlertInput, EachCheckTakesWhatWillDoAndNamesTheProblemOfTheRest) {
  // The kind "channel" is what makes each expected message begin "the channel's name".
  const auto channelName = [](const QString& text) { return AlertNameProblem(QStringLiteral("channel"), text); };
  const DeskAddresses desk{QStringLiteral("https://desk.example.com"), QStringLiteral("0.0.0.0:8080")};
  const auto webhook = [desk](const QString& text) { return WebhookUrlProblem(text, desk); };
  const auto loopbackDesk = [](const QString& text) {
    return WebhookUrlProblem(text, DeskAddresses{QString(), QStringLiteral("127.0.0.1:8080")});
  };
  // Adapts a parser that returns a value and fills an out-parameter: success gives empty text,
  // failure gives the problem.
  const auto smtp = [](const QString& text) {
    QString problem;
    return ParseSmtpServer(text, &problem) ? QString() : problem;
  };
  const auto days = [](const QString& text) {
    QString problem;
    return ParseRuleDays(text, &problem) ? QString() : problem;
  };
  // Splitting keeps empty parts, so "clock-off,,not-seen" hands the check an empty finding to
  // refuse.
  const auto findings = [](const QString& text) { return RuleFindingsProblem(text.split(QLatin1Char(','))); };
  // Cases come in groups: channel names (64 characters pass, 65 do not), webhook URLs, e-mail
  // addresses, SMTP servers, rule findings and rule days (1 to 3650).
  const InputCase cases[] = {
      {"a plain name", channelName, "ops-team 1", ""},
      {"letters beyond ASCII", channelName, "\xC5\xA0umadija", ""},
      {"64 characters", channelName, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", ""},
      {"65 characters", channelName, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
       "the channel's name is longer than 64"},
      {"empty", channelName, "", "the channel's name is empty"},
      {"spaces only", channelName, "   ", "the channel's name is empty"},
      {"markup", channelName, "<b>ops</b>", "the channel's name holds the markup character <"},
      {"an ampersand", channelName, "a&b", "the channel's name holds the markup character &"},
      {"a quote", channelName, "it's", "the channel's name holds the markup character '"},
      {"a line break", channelName, "two\nlines", "the channel's name holds a line break or a hidden character (U+000A)"},
      {"a tab", channelName, "a\tb", "the channel's name holds a line break"},
      {"a line separator", channelName, "a\xE2\x80\xA8" "b", "the channel's name holds a line break"},
      {"a right-to-left override", channelName, "a\xE2\x80\xAE" "b", "the channel's name holds a line break or a hidden character (U+202E)"},

      {"https", webhook, "https://hooks.example.com/pralix?x=1", ""},
      {"http with a port", webhook, "http://10.0.0.5:9000/in", ""},
      {"another port on loopback", webhook, "http://127.0.0.1:9000/in", ""},
      {"ftp", webhook, "ftp://hooks.example.com/", "\"ftp://hooks.example.com/\" is not a webhook URL: http:// or https://"},
      {"no scheme", webhook, "hooks.example.com/in", "\"hooks.example.com/in\" is not a webhook URL: http://"},
      {"javascript", webhook, "javascript:alert(1)", "\"javascript:alert(1)\" is not a webhook URL"},
      {"no host", webhook, "http:///in", "\"http:///in\" is not a webhook URL"},
      {"a password in it", webhook, "https://u:p@hooks.example.com/", "\"https://u:p@hooks.example.com/\" is not a webhook URL: a user or password"},
      {"a space", webhook, "https://hooks.example.com/a b", "\"https://hooks.example.com/a b\" is not a webhook URL: a space"},
      {"a line break", webhook, "https://hooks.example.com/\n", "\"https://hooks.example.com/\xE2\x9F\xA8U+000A\xE2\x9F\xA9\" is not a webhook URL"},
      {"the desk's public address", webhook, "https://DESK.example.com/dijagnostika", "\"https://DESK.example.com/dijagnostika\" points at the desk itself"},
      {"the public address on port 443 said", webhook, "https://desk.example.com:443/x", "\"https://desk.example.com:443/x\" points at the desk itself"},
      {"the public host on another port", webhook, "https://desk.example.com:8443/x", ""},
      {"loopback of a desk on every address", webhook, "http://localhost:8080/", "\"http://localhost:8080/\" points at the desk itself"},
      {"IPv6 loopback of a desk on every address", webhook, "http://[::1]:8080/", "\"http://[::1]:8080/\" points at the desk itself"},
      {"127.0.0.2 is loopback too", loopbackDesk, "http://127.0.0.2:8080/", "\"http://127.0.0.2:8080/\" points at the desk itself"},
      {"another host on the desk's port", loopbackDesk, "http://10.1.1.1:8080/", ""},

      {"an address", EmailAddressProblem, "servis@example.rs", ""},
      {"plus and dots", EmailAddressProblem, "ops.team+alerts@mail.example.co.rs", ""},
      {"no at", EmailAddressProblem, "servis.example.rs", "\"servis.example.rs\" is not an e-mail address"},
      {"two addresses", EmailAddressProblem, "a@example.rs,b@example.rs", "\"a@example.rs,b@example.rs\" is not an e-mail address"},
      {"a header injected", EmailAddressProblem, "a@example.rs\r\nBcc: x@evil", "\"a@example.rs\xE2\x9F\xA8U+000D\xE2\x9F\xA9"},
      {"angle brackets", EmailAddressProblem, "<a@example.rs>", "\"<a@example.rs>\" is not an e-mail address"},
      {"two dots", EmailAddressProblem, "a..b@example.rs", "\"a..b@example.rs\" is not an e-mail address"},
      {"a domain ending in a dash", EmailAddressProblem, "a@example-.rs", "\"a@example-.rs\" is not an e-mail address"},

      {"smtp", smtp, "smtp://mail.example.rs:587", ""},
      {"smtps", smtp, "SMTPS://127.0.0.1:465", ""},
      {"no port", smtp, "smtp://mail.example.rs", "--smtp needs smtp://HOST:PORT or smtps://HOST:PORT, not \"smtp://mail.example.rs\": the host and port"},
      {"http", smtp, "http://mail.example.rs:25", "--smtp needs smtp://HOST:PORT or smtps://HOST:PORT, not \"http://mail.example.rs:25\""},
      {"a user in it", smtp, "smtp://me@mail.example.rs:25", "--smtp needs smtp://HOST:PORT or smtps://HOST:PORT, not \"smtp://me@mail.example.rs:25\": give the user with --user"},
      {"a path", smtp, "smtp://mail.example.rs:25/x", "--smtp needs smtp://HOST:PORT or smtps://HOST:PORT, not \"smtp://mail.example.rs:25/x\": nothing after"},

      {"one finding", findings, "free-z-below-45", ""},
      {"all with days", findings, "runs-out-soon,not-seen,pib-changed", ""},
      {"an unknown finding", findings, "free-z-below-40", "\"free-z-below-40\" is not a finding: one of free-z-below-45, runs-out-soon"},
      {"an empty one between commas", findings, "clock-off,,not-seen", "\"\" is not a finding"},
      {"twice", findings, "clock-off,clock-off", "the rule names clock-off twice"},
      {"case matters", findings, "Clock-Off", "\"Clock-Off\" is not a finding"},

      {"one day", days, "1", ""},
      {"ten years", days, "3650", ""},
      {"zero", days, "0", "--days needs a number of days from 1 to 3650, not \"0\""},
      {"beyond ten years", days, "3651", "--days needs a number of days from 1 to 3650"},
      {"a sign", days, "+30", "--days needs a number"},
      {"words", days, "thirty", "--days needs a number"},
  };
  for (const InputCase& c : cases) {
    const QString problem = c.check(Of(c.input));
    const QString expected = Of(c.problem);
    // For an accepted case the expected text is empty, so left(0) always matches; the next line is
    // what tests those cases.
    EXPECT_EQ(problem.left(expected.size()), expected) << c.what << ": " << problem.toStdString();
    // This fails when a problem appears where none is expected, and when an expected refusal does
    // not happen.
    EXPECT_EQ(problem.isEmpty(), expected.isEmpty()) << c.what;
    // Every message must stay one line, even for inputs with line breaks. The line-break cases
    // expect the character named by its code point, such as U+000A, instead.
    EXPECT_FALSE(problem.contains(QLatin1Char('\n'))) << c.what;
  }
}

TEST(AlertInput, SmtpServerKeepsItsTlsHostAndPort) {
  // A null problem pointer is passed, so the parser must accept having nowhere to report.
  const std::optional<SmtpServer> server = ParseSmtpServer(QStringLiteral("smtps://Mail.Example.rs:465"), nullptr);
  ASSERT_TRUE(server);
  EXPECT_TRUE(server->implicitTls);
  EXPECT_EQ(server->port, 465);
  // url() is rebuilt from the parsed parts: the host comes back in lower case, with the scheme and
  // port kept.
  EXPECT_EQ(server->url(), QStringLiteral("smtps://mail.example.rs:465"));
  // An IPv6 host keeps its brackets when rebuilt.
  EXPECT_EQ(ParseSmtpServer(QStringLiteral("smtp://[::1]:2525"), nullptr)->url(), QStringLiteral("smtp://[::1]:2525"));
}

TEST(PasswordFileProblem, OnlyAFileItsOwnerAloneMayReadWillDo) {
  using P = QFileDevice;
  const struct {
    const char* what;
    // The facts are passed in rather than read from disk, so every mode is tested without files.
    // The missing case has both flags false, and the folder has only the second false.
    PasswordFileFacts facts;
    const char* problem;
  } cases[] = {
      {"0600", {true, true, P::ReadOwner | P::WriteOwner | P::ReadUser | P::WriteUser}, ""},
      {"0400", {true, true, P::ReadOwner | P::ReadUser}, ""},
      {"missing", {false, false, {}}, "the password file /etc/pw is missing"},
      {"a folder", {true, false, P::ReadOwner}, "the password file /etc/pw is not a file"},
      {"0640", {true, true, P::ReadOwner | P::WriteOwner | P::ReadGroup}, "the password file /etc/pw may be read or written by others"},
      {"0604", {true, true, P::ReadOwner | P::WriteOwner | P::ReadOther}, "the password file /etc/pw may be read or written by others"},
      {"0602", {true, true, P::ReadOwner | P::WriteOther}, "the password file /etc/pw may be read or written by others"},
  };
  for (const auto& c : cases) {
    const QString problem = PasswordFileProblem(QStringLiteral("/etc/pw"), c.facts);
    // A prefix comparison, as in the input test, against messages that name the path given.
    EXPECT_EQ(problem.left(int(strlen(c.problem))), Of(c.problem)) << c.what;
    // Only 0600 and 0400 are accepted. Any group or other bit, read or write, is refused.
    EXPECT_EQ(problem.isEmpty(), *c.problem == '\0') << c.what;
  }
}

TEST(WebhookSignature, MatchesTheStandardWebhooksVector) {
  // The example of the Standard Webhooks convention, checked with Python's
  // hmac module: the key is the base64 after "whsec_".
  const std::optional<QByteArray> key = WebhookKeyOf(QStringLiteral("whgxl_GkQU2h4JPWokZwrDPK2CPUAMx9UaZoTo"));
  ASSERT_TRUE(key);
  // Decoding the base64 after the prefix gives a 24-byte key.
  EXPECT_EQ(key->size(), 24);
  // The result is "v1," followed by the base64 of the MAC over the id, timestamp and body
  // together.
  EXPECT_EQ(WebhookSignature(*key, QStringLiteral("msg_p5jXN8AQM9LWM0D4loKWxJek"), 1614265330, "{\"test\": 2432232314}"),
            QByteArray("v1,g0hM9SsE+OTPJTGt/tmIKtSyZlE3uFJELVlNIOLJ1OE="));
  // A different id, time or body is a different signature.
  EXPECT_NE(WebhookSignature(*key, QStringLiteral("msg_p5jXN8AQM9LWM0D4loKWxJek"), 1614265331, "{\"test\": 2432232314}"),
            QByteArray("v1,g0hM9SsE+OTPJTGt/tmIKtSyZlE3uFJELVlNIOLJ1OE="));
  // The key turns back into the same prefixed secret text.
  EXPECT_EQ(WebhookSecretFor(*key), QStringLiteral("whgxl_GkQU2h4JPWokZwrDPK2CPUAMx9UaZoTo"));
  // Refused inputs: no "whsec_" prefix, nothing after the prefix, and text that is not base64.
  EXPECT_FALSE(WebhookKeyOf(QStringLiteral("MfKQ9r8GKYqrTwjUPD8ILPZIo2LaLaSw")));
  EXPECT_FALSE(WebhookKeyOf(QStringLiteral("whsec_")));
  EXPECT_FALSE(WebhookKeyOf(QStringLiteral("whsec_not base64!")));
  EXPECT_EQ(WebhookIdOfEvent(42), QStringLiteral("evt_42"));
}

TEST(RetrySchedule, PausesDoubleFromFiveSecondsToAnHourAndEndAfterADay) {
  // Each pause is 5,000 ms × 2^(attempts − 1), capped at an hour. Attempt 9 gives 5,000 × 256 =
  // 1,280,000. Attempt 11 would give 5,120,000 but is held at 3,600,000, as is attempt 40.
  const std::pair<int, qint64> pauses[] = {{1, 5'000},     {2, 10'000},    {3, 20'000},    {4, 40'000},
                                           {9, 1'280'000}, {10, 2'560'000}, {11, 3'600'000}, {40, 3'600'000}};
  for (const auto& [attempts, pause] : pauses) EXPECT_EQ(RetryPauseMs(attempts), pause) << attempts;
  constexpr qint64 queued = 1'000'000'000'000;
  // After the first attempt, the next one comes the first pause (5 s) later.
  EXPECT_EQ(NextAttemptAt(1, queued, queued), queued + 5'000);
  // At attempt 30 the pause is the one-hour cap. Adding it lands exactly on queued +
  // kGiveUpAfterMs, and that moment is still allowed.
  EXPECT_EQ(NextAttemptAt(30, queued, queued + kGiveUpAfterMs - 3'600'000), queued + kGiveUpAfterMs) << "the last one at 24 h";
  // One ms later the next attempt would fall 1 ms past the limit, so there is none.
  EXPECT_FALSE(NextAttemptAt(30, queued, queued + kGiveUpAfterMs - 3'599'999)) << "one past 24 h is given up";
  // After the first attempt at the limit itself, nothing more is scheduled.
  EXPECT_FALSE(NextAttemptAt(1, queued, queued + kGiveUpAfterMs));
}

TEST(OutcomeOfAnswer, TwoHundredsDeliverGoneDisablesTheRestAreRetried) {
  const struct {
    WebhookAnswer answer;
    SendOutcome::Kind kind;
    const char* error;
  } cases[] = {
      {{200, {}}, SendOutcome::Kind::Delivered, ""},
      {{204, {}}, SendOutcome::Kind::Delivered, ""},
      {{299, {}}, SendOutcome::Kind::Delivered, ""},
      {{410, {}}, SendOutcome::Kind::ChannelGone, "the receiver answered 410 Gone"},
      {{301, {}}, SendOutcome::Kind::Failed, "the receiver answered 301, a redirect, which is not followed"},
      {{404, {}}, SendOutcome::Kind::Failed, "the receiver answered 404"},
      {{500, {}}, SendOutcome::Kind::Failed, "the receiver answered 500"},
      {{0, QStringLiteral("no answer within 10 s")}, SendOutcome::Kind::Failed, "no answer within 10 s"},
      {{0, {}}, SendOutcome::Kind::Failed, "no answer"},
  };
  for (const auto& c : cases) {
    const SendOutcome outcome = OutcomeOfAnswer(c.answer);
    EXPECT_EQ(outcome.kind, c.kind) << c.answer.status;
    EXPECT_EQ(outcome.error, Of(c.error)) << c.answer.status;
  }
}

// Shared by the body and e-mail tests. It is received at 1,800,000,000,000 ms and happens 500 ms
// later, which the expected texts show as 2027-01-15T08:00:00.000Z and .500Z.
AlertEvent OpenedEvent() {
  AlertEvent event;
  event.id = 7;
  event.type = QStringLiteral("finding.opened");
  event.finding = QStringLiteral("free-z-below-45");
  event.ibfm = QStringLiteral("AG100482");
  event.pib = QStringLiteral("101234567");
  // The expected JSON maps these ten values, in order, to ibfm, pib, fw, jx, tg, bpdi, plu, cp,
  // diff and h6l.
  event.values = DiagValues{QStringLiteral("AG100482"), QStringLiteral("101234567"), QStringLiteral("1.2.3"),
                            QStringLiteral("4"),        QStringLiteral("ABC"),     QStringLiteral("44"),
                            QStringLiteral("120"),      QStringLiteral("1"),       QStringLiteral("-2"),
                            Of("Prodavnica \xC5\xA0ljiva")};
  // Only the free-Z forecast is set, so runs_out_on is null in the body and "none" in the e-mail.
  event.freeZ45On = QStringLiteral("2027-01-10");
  event.recordReceivedAtMs = 1'800'000'000'000;
  event.happenedAtMs = 1'800'000'000'500;
  return event;
}

TEST(WebhookBody, CarriesTheEventThePrinterItsValuesForecastAndPage) {
  AlertEvent changed = OpenedEvent();
  // A printer.changed event also carries before, after and dealer. Its "firmware-changed" finding
  // shows up as "change":"firmware".
  changed.type = QStringLiteral("printer.changed");
  changed.finding = QStringLiteral("firmware-changed");
  changed.beforeValue = QStringLiteral("1.2.2");
  changed.afterValue = QStringLiteral("1.2.3");
  changed.dealer = QStringLiteral("ACME");
  const struct {
    const char* what;
    AlertEvent event;
    const char* json;
  } cases[] = {
      {"opened", OpenedEvent(),
       "{\"data\":{\"dealer\":null,\"finding\":\"free-z-below-45\",\"forecast\":{\"free_z_45_on\":\"2027-01-10\","
       "\"runs_out_on\":null},\"ibfm\":\"AG100482\",\"pib\":\"101234567\","
       "\"printer_url\":\"https://desk.example.com/printers/AG100482\",\"record_received_at\":\"2027-01-15T08:00:00.000Z\","
       "\"values\":{\"bpdi\":\"44\",\"cp\":\"1\",\"diff\":\"-2\",\"fw\":\"1.2.3\",\"h6l\":\"Prodavnica \xC5\xA0ljiva\","
       "\"ibfm\":\"AG100482\",\"jx\":\"4\",\"pib\":\"101234567\",\"plu\":\"120\",\"tg\":\"ABC\"}},"
       "\"timestamp\":\"2027-01-15T08:00:00.500Z\",\"type\":\"finding.opened\"}"},
      {"changed", changed,
       "{\"data\":{\"after\":\"1.2.3\",\"before\":\"1.2.2\",\"change\":\"firmware\",\"dealer\":\"ACME\","
       "\"finding\":\"firmware-changed\",\"forecast\":{\"free_z_45_on\":\"2027-01-10\",\"runs_out_on\":null},"
       "\"ibfm\":\"AG100482\",\"pib\":\"101234567\",\"printer_url\":\"https://desk.example.com/printers/AG100482\","
       "\"record_received_at\":\"2027-01-15T08:00:00.000Z\",\"values\":{\"bpdi\":\"44\",\"cp\":\"1\",\"diff\":\"-2\","
       "\"fw\":\"1.2.3\",\"h6l\":\"Prodavnica \xC5\xA0ljiva\",\"ibfm\":\"AG100482\",\"jx\":\"4\",\"pib\":\"101234567\","
       "\"plu\":\"120\",\"tg\":\"ABC\"}},\"timestamp\":\"2027-01-15T08:00:00.500Z\",\"type\":\"printer.changed\"}"},
      {"test", TestEvent(QStringLiteral("ops"), 1'800'000'000'000),
       "{\"data\":{\"channel\":\"ops\"},\"timestamp\":\"2027-01-15T08:00:00.000Z\",\"type\":\"test\"}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WebhookBody(c.event, QStringLiteral("https://desk.example.com/")), QByteArray(c.json)) << c.what;
  // With no desk address, printer_url is still present in the body, as null.
  const QJsonObject noDesk = QJsonDocument::fromJson(WebhookBody(OpenedEvent(), QString())).object();
  EXPECT_TRUE(noDesk.value(QStringLiteral("data")).toObject().value(QStringLiteral("printer_url")).isNull());
}

TEST(AlertEmail, OneMessageWithItsSubjectDateIdAndValuesInCrlfLines) {
  // The sender, two recipients, the Message-ID and a time in ms.
  EmailEnvelope envelope{QStringLiteral("desk@example.rs"), {QStringLiteral("a@example.rs"), QStringLiteral("b@example.rs")},
                         QStringLiteral("evt_7.3@pralix-desk"), 1'800'000'000'000};
  const QByteArray message = AlertEmailMessage(OpenedEvent(), envelope, QStringLiteral("https://desk.example.com"));
  // The header block ends at the first empty line.
  const QByteArray head = message.left(message.indexOf("\r\n\r\n"));
  // The headers are compared whole and in order. Addresses are in angle brackets, and the
  // recipients are joined by a comma and a space.
  EXPECT_EQ(head,
            "Date: Fri, 15 Jan 2027 08:00:00 +0000\r\nFrom: <desk@example.rs>\r\nTo: <a@example.rs>, <b@example.rs>\r\n"
            "Message-ID: <evt_7.3@pralix-desk>\r\nSubject: Pralix Desk: free-z-below-45 AG100482 opened\r\n"
            "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit");
  const QString body = QString::fromUtf8(message.mid(head.size() + 4));
  // Each expected line ends in CRLF, and each value line is indented two spaces.
  for (const char* line : {"Free Z reaches 45 around: 2027-01-10\r\n", "Runs out around: none\r\n",
                           "  h6l: Prodavnica \xC5\xA0ljiva\r\n", "Printer page: https://desk.example.com/printers/AG100482\r\n"})
    EXPECT_TRUE(body.contains(Of(line))) << line;
  // With every line ending in CRLF, "\n\n" could only come from a line ending in a bare LF.
  EXPECT_FALSE(message.contains("\n\n")) << "every line ends in CRLF";
  AlertEvent resolved = OpenedEvent();
  resolved.type = QStringLiteral("finding.resolved");
  // The subject's last word follows the event type: opened or resolved.
  EXPECT_EQ(AlertEmailSubject(resolved), QStringLiteral("Pralix Desk: free-z-below-45 AG100482 resolved"));
  // A name beyond ASCII goes in the subject as an encoded word.
  const QByteArray test = AlertEmailMessage(TestEvent(Of("\xC5\xA0" "ops"), 0), envelope, QString());
  // The whole UTF-8 subject goes into one B encoded word, as the base64 of its bytes.
  EXPECT_TRUE(test.contains("Subject: =?UTF-8?B?" + Of("Pralix Desk: test of channel \xC5\xA0" "ops").toUtf8().toBase64() + "?=\r\n"));
}

}  // namespace
}  // namespace pralix::desk
