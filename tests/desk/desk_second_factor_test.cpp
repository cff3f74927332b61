// The second factor on the real pralix-desk over loopback, on SQLite and
// PostgreSQL: set up at the command line or on /account (its QR code read
// back by a QR reader), the sign-in that asks for the code after the
// password and starts no session before it, wrong and reused codes refused
// and written to the audit log, the codes counted by the slow-down, the
// half-signed-in ticket bound to the browser and spent by its code, and
// two desks given one code at once.

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "store/database_url.h"
#include "store/sql_audit_log.h"
#include "store/sql_connection.h"
#include "support/desk_process.h"
#include "support/fresh_database.h"
#include "support/login_form.h"
#include "support/second_factor_steps.h"

namespace pralix::desk::test {
namespace {

// One message serves both a wrong code and a code already spent, so the tests below look for this
// same text after each kind of refusal.
const QByteArray kWrongCode = "Wrong code, or a code used already.";

// What the test reads straight from the desk's database.
class DatabaseView {
 public:
  // Opens a database connection of the test's own from the same URL the desk is given, using the
  // SQL dialect that matches the URL's kind. Reads through it show only what the desk has written
  // to the database.
  explicit DatabaseView(const QString& databaseUrl) {
    QString error;
    const DatabaseUrl url = *ParseDatabaseUrl(databaseUrl, &error);
    connection_ = std::make_unique<SqlConnection>(url, *DialectFor(url.kind));
  }

  // Joins sessions to users by name and counts the rows. COUNT(*) always yields a row, so -1 comes
  // back only when the query fails, and a broken query is never read as zero sessions.
  int sessionsOf(const QString& user) {
    QSqlQuery query(connection_->database());
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM sessions JOIN users ON users.id = sessions.user_id"
                                 " WHERE users.name = ?"));
    query.addBindValue(user);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
  }
  // The tests treat an empty result as "no second factor". A missing user gives "(no such user)"
  // instead of an empty string, so a wrong name cannot pass for a person without a factor.
  QString secretOf(const QString& user) {
    QSqlQuery query(connection_->database());
    query.prepare(QStringLiteral("SELECT totp_secret FROM users WHERE name = ?"));
    query.addBindValue(user);
    return query.exec() && query.next() ? query.value(0).toString() : QStringLiteral("(no such user)");
  }
  // "action actor address detail" of every audit entry, oldest first.
  QStringList audit() {
    QStringList lines;
    for (const AuditEntry& entry : SqlAuditLog(*connection_).entries(0, std::nullopt, 0))
      lines += QStringList{entry.action, entry.actor, entry.address, entry.detail}.join(QLatin1Char(' '));
    return lines;
  }

 private:
  std::unique_ptr<SqlConnection> connection_;
};

// True only when the reply sets pralix_desk_session with a non-empty value. A reply with no such
// cookie, or one whose value is empty, counts as no session.
bool SetsSession(const HttpReply& reply) { return !CookieValueIn(SetCookieOf(reply, "pralix_desk_session")).isEmpty(); }

HttpReply Get(quint16 port, const QByteArray& path, const Headers& headers = {}) {
  return Exchange(port, BuildRequest("GET", path, headers, ""));
}

// Turns the session cookie set by a signed-in reply into a Cookie header for later requests. If
// the reply set no session cookie, the header carries an empty value.
Headers Session(const HttpReply& signedIn) {
  return {{"Cookie", "pralix_desk_session=" + CookieValueIn(SetCookieOf(signedIn, "pralix_desk_session"))}};
}

// The form's Content-Type comes first, and the caller's headers, such as the session cookie, are
// appended after it.
HttpReply PostForm(quint16 port, const QByteArray& path, const Headers& headers, const QByteArray& body) {
  return Exchange(port,
                  BuildRequest("POST", path, Headers{{"Content-Type", "application/x-www-form-urlencoded"}} + headers, body));
}

// Each test runs once per database kind on a fresh database. In that database "ana" has a password
// and a second factor set up at the command line, and her secret is kept in secret_ for making
// codes.
class DeskSecondFactorTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT(database_);
    ASSERT_TRUE(AddUser(database_.url(), "ana"));
    uri_ = SetUpFromCommandLine(database_.url(), "ana");
    // The URI printed by the command line must name the issuer and the account before the secret.
    // SecretOf then cuts the secret out of it, and the test requires that secret to be 32
    // characters long.
    ASSERT_TRUE(uri_.startsWith("otpauth://totp/Pralix%20Desk:ana?secret=")) << uri_.constData();
    secret_ = SecretOf(uri_);
    ASSERT_EQ(secret_.size(), 32);
  }

  FreshDatabase database_{GetParam()};
  QByteArray uri_;
  QByteArray secret_;
};

TEST_P(DeskSecondFactorTest, TheCodeComesAfterThePasswordAndNoSessionBeforeIt) {
  ASSERT_TRUE(AddUser(database_.url(), "marko"));
  DeskServer desk(database_.url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  DatabaseView view(database_.url());

  // "marko" has no second factor, so his password alone redirects with a session cookie. This is
  // the baseline that ana's half sign-in is compared against.
  const HttpReply withoutFactor = LogInOnce(desk.port(), "marko", kRightPassword);
  EXPECT_EQ(withoutFactor.status, 303) << "a person without a second factor signs in as before";
  EXPECT_TRUE(SetsSession(withoutFactor));

  const HalfSignedIn half = PasswordStep(desk.port(), "ana", kRightPassword, QStringLiteral("/printers/AB1?x=1"));
  EXPECT_EQ(half.reply.status, 303);
  // The page asked for is carried through to the code form percent-encoded: "/printers/AB1?x=1"
  // becomes "%2Fprinters%2FAB1%3Fx%3D1".
  EXPECT_EQ(half.reply.header("Location"), "/login/code?next=%2Fprinters%2FAB1%3Fx%3D1");
  EXPECT_FALSE(SetsSession(half.reply));
  EXPECT_TRUE(SetCookieOf(half.reply, "pralix_desk_code").contains("HttpOnly"));
  EXPECT_EQ(view.sessionsOf("ana"), 0);
  // Presenting only the code ticket on "/" still gets a redirect rather than the page, so the
  // ticket cannot stand in for a session.
  EXPECT_EQ(Get(desk.port(), "/", {{"Cookie", "pralix_desk_code=" + half.ticket}}).status, 303)
      << "the ticket is no session";
  ASSERT_FALSE(half.formToken.isEmpty());
  EXPECT_NE(half.formToken, half.ticket) << "the page holds a token of its own, not the HttpOnly ticket";
  EXPECT_EQ(half.next, "/printers/AB1?x=1");

  const HttpReply in = CodeStep(desk.port(), half, NextCode(secret_));
  EXPECT_EQ(in.status, 303) << in.body.constData();
  EXPECT_EQ(in.header("Location"), "/printers/AB1?x=1");
  ASSERT_TRUE(SetsSession(in));
  // A successful code step does four things: it sends the browser to the page first asked for,
  // starts exactly one session, expires the ticket cookie, and writes a "sign-in" entry. The
  // trailing space in the expected entry is its empty detail field.
  EXPECT_TRUE(SetCookieOf(in, "pralix_desk_code").contains("Max-Age=0")) << "the spent ticket is deleted";
  EXPECT_EQ(Get(desk.port(), "/", Session(in)).status, 200);
  EXPECT_EQ(view.sessionsOf("ana"), 1);
  EXPECT_TRUE(view.audit().contains(QStringLiteral("sign-in ana 127.0.0.1 "))) << view.audit().join('\n').toStdString();
}

TEST_P(DeskSecondFactorTest, WrongAndReusedCodesAreRefusedWrittenDownAndCountedByTheSlowDown) {
  DeskServer desk(database_.url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  DatabaseView view(database_.url());

  const HalfSignedIn first = PasswordStep(desk.port(), "ana");
  const HttpReply wrong = CodeStep(desk.port(), first, WrongCode(secret_));
  EXPECT_EQ(wrong.status, 403);
  EXPECT_TRUE(wrong.body.contains(kWrongCode));
  EXPECT_TRUE(wrong.body.contains("name=\"code\"")) << "the form again";
  EXPECT_FALSE(SetsSession(wrong));
  // A code of the wrong length is refused the same way as a wrong six-digit code, and it is also
  // written down. That is why three failures are expected in the audit below: the wrong code, the
  // short one and the reused one.
  EXPECT_EQ(CodeStep(desk.port(), first, "12345").status, 403) << "five digits: a wrong code too";
  const QByteArray code = NextCode(secret_);
  EXPECT_EQ(CodeStep(desk.port(), first, code).status, 303);

  // The same code once more, after the password again: spent.
  const HalfSignedIn second = PasswordStep(desk.port(), "ana");
  ASSERT_FALSE(second.ticket.isEmpty());
  const HttpReply reused = CodeStep(desk.port(), second, code);
  EXPECT_EQ(reused.status, 403);
  EXPECT_TRUE(reused.body.contains(kWrongCode));
  EXPECT_FALSE(SetsSession(reused));
  EXPECT_EQ(view.sessionsOf("ana"), 1);
  EXPECT_EQ(view.audit().filter(QStringLiteral("second-factor-failed ana 127.0.0.1 ana")).size(), 3)
      << view.audit().join('\n').toStdString();

  // The success made the count start again; since then the password and
  // the reused code were heard, so three more wrong codes make five, and
  // the next attempt waits, the right code too.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CodeStep(desk.port(), second, WrongCode(secret_)).status, 403) << i;
  // A right code is sent on purpose. The 429 therefore comes from the slow-down count alone, and
  // Retry-After must give at least one second.
  const HttpReply held = CodeStep(desk.port(), second, NextCode(secret_));
  EXPECT_EQ(held.status, 429);
  EXPECT_GE(held.header("Retry-After").toInt(), 1);
  EXPECT_FALSE(SetsSession(held));
  EXPECT_TRUE(view.audit().contains(QStringLiteral("sign-in-throttled ana 127.0.0.1 ana")));
}

TEST_P(DeskSecondFactorTest, TheTicketIsTheBrowsersAndItsCodeSpendsIt) {
  DeskServer desk(database_.url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  const HalfSignedIn half = PasswordStep(desk.port(), "ana");
  ASSERT_FALSE(half.ticket.isEmpty());

  // Each request below changes one part of a valid code post: a missing ticket cookie, a ticket
  // the desk never issued, or a form token the page never held. Every one must be refused with 403
  // and start no session.
  const struct {
    const char* what;
    QByteArray request;
    int status;
  } refused[] = {
      {"without the ticket's cookie", CodePost("", half.formToken, NextCode(secret_)), 403},
      {"with a ticket made up", CodePost("YW5h.1796803200000.bm90IGEgbWFj", half.formToken, NextCode(secret_)), 403},
      {"with another form's token", CodePost(half.ticket, "bm00IFKqYVUvd8DbZ0S", NextCode(secret_)), 403},
  };
  for (const auto& r : refused) {
    const HttpReply reply = Exchange(desk.port(), r.request);
    EXPECT_EQ(reply.status, r.status) << r.what;
    EXPECT_FALSE(SetsSession(reply)) << r.what;
  }
  // Without a ticket cookie, the code form sends the browser back instead of showing itself.
  EXPECT_EQ(Get(desk.port(), "/login/code").status, 303) << "no ticket: to the password's form";

  // CodeAt with the current time gives the code for this moment. Once it is accepted, the same
  // ticket refuses any further code, even a valid one.
  ASSERT_EQ(CodeStep(desk.port(), half, CodeAt(secret_, QDateTime::currentMSecsSinceEpoch())).status, 303);
  const HttpReply again = CodeStep(desk.port(), half, NextCode(secret_));
  EXPECT_EQ(again.status, 403) << "a ticket stands until a code is taken";
  EXPECT_FALSE(SetsSession(again));

  // A lost phone: the factor goes, a ticket made before stands no more,
  // and the password alone signs in.
  const HalfSignedIn before = PasswordStep(desk.port(), "ana");
  // Resetting the factor from the command line while the desk runs makes the ticket issued before
  // it useless, and ana's password alone then starts a session.
  const DeskRun reset = RunDesk({"user", "totp-reset", "ana", "--database", database_.url()});
  EXPECT_EQ(reset.exitCode, 0) << reset.err.constData();
  EXPECT_EQ(CodeStep(desk.port(), before, NextCode(secret_)).status, 403);
  const HttpReply passwordOnly = LogInOnce(desk.port(), "ana", kRightPassword);
  EXPECT_EQ(passwordOnly.status, 303);
  EXPECT_TRUE(SetsSession(passwordOnly));
}

TEST_P(DeskSecondFactorTest, TwoDesksGivenOneCodeAtOnceStartOneSession) {
  DeskServer first(database_.url());
  DeskServer second(database_.url());
  ASSERT_TRUE(first.ok() && second.ok()) << first.error().constData() << second.error().constData();
  const HalfSignedIn atFirst = PasswordStep(first.port(), "ana");
  const HalfSignedIn atSecond = PasswordStep(second.port(), "ana");
  const QByteArray code = NextCode(secret_);
  // Both requests are sent before either reply is read, so the two desks handle the same code at
  // the same time over one database. Each reply may be accepted or refused, but together they must
  // start exactly one session.
  HttpConnection one(first.port());
  HttpConnection two(second.port());
  ASSERT_TRUE(one.send(CodePost(atFirst.ticket, atFirst.formToken, code)));
  ASSERT_TRUE(two.send(CodePost(atSecond.ticket, atSecond.formToken, code)));
  const HttpReply replies[] = {one.receive(), two.receive()};
  int sessions = 0;
  for (const HttpReply& reply : replies) {
    EXPECT_TRUE(reply.status == 303 || reply.status == 403) << reply.status;
    sessions += SetsSession(reply);
  }
  EXPECT_EQ(sessions, 1);
  EXPECT_EQ(DatabaseView(database_.url()).sessionsOf("ana"), 1);
}

TEST_P(DeskSecondFactorTest, TheCommandLineSetsUpOnceRemovesOnceAndAddsAPersonWithOne) {
  const struct {
    const char* what;
    QStringList arguments;
    int exitCode;
    const char* says;
  } cases[] = {
      {"a second set-up", {"user", "totp", "ana"}, 1, "has a second factor already"},
      {"no such person", {"user", "totp", "nobody"}, 1, "no user nobody"},
      {"a name no person could have", {"user", "totp", "a\nb"}, 1, ""},
      {"the removal", {"user", "totp-reset", "ana"}, 0, "removed the second factor of ana"},
      {"a second removal", {"user", "totp-reset", "ana"}, 1, "has no second factor"},
  };
  // The cases run in order and depend on each other. The first set-up fails because SetUp already
  // made one, and the second removal fails because the first one succeeded. An empty "says" always
  // matches, so the name with a newline is judged by its exit code alone.
  for (const auto& c : cases) {
    const DeskRun run = RunDesk(c.arguments + QStringList{"--database", database_.url()});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.constData();
    EXPECT_TRUE((run.out + run.err).contains(c.says)) << c.what << ": " << (run.out + run.err).constData();
  }
  DatabaseView view(database_.url());
  EXPECT_TRUE(view.secretOf("ana").isEmpty());

  // A person added with one: the address after the person's line, and the
  // password alone no longer signs in.
  QProcess add;
  // The password is given on standard input. Closing the write channel ends that input, so the
  // command does not wait for more. The run is allowed up to two minutes.
  add.start(QStringLiteral(PRALIX_DESK_BIN), {"user", "add", "jelena", "--role", "admin", "--totp", "--database", database_.url()});
  add.write(kRightPassword + '\n');
  add.closeWriteChannel();
  ASSERT_TRUE(add.waitForFinished(120000));
  EXPECT_EQ(add.exitCode(), 0) << add.readAllStandardError().constData();
  // Output must be exactly two lines: the confirmation, then the otpauth URI. The secret inside
  // the URI must be the one stored for jelena.
  const QList<QByteArray> lines = add.readAllStandardOutput().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "added user jelena");
  EXPECT_TRUE(lines[1].startsWith("otpauth://totp/Pralix%20Desk:jelena?secret=")) << lines[1].constData();
  EXPECT_EQ(view.secretOf("jelena"), QString::fromLatin1(SecretOf(lines[1])));
  DeskServer desk(database_.url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  const HalfSignedIn half = PasswordStep(desk.port(), "jelena");
  // With no page asked for, the redirect goes to the bare code form with no "next" parameter.
  EXPECT_EQ(half.reply.header("Location"), "/login/code");
  EXPECT_EQ(CodeStep(desk.port(), half, NextCode(SecretOf(lines[1]))).status, 303);

  const QStringList audit = view.audit();
  // Command-line actions are logged with actor "cli" and an empty address. The removal must appear
  // once, and ana's secret must appear nowhere in the log.
  EXPECT_TRUE(audit.contains(QStringLiteral("second-factor-set-up cli  ana")));
  EXPECT_EQ(audit.filter(QStringLiteral("second-factor-removed cli  ana")).size(), 1);
  EXPECT_FALSE(audit.join('\n').contains(QString::fromLatin1(secret_))) << "never the secret";
}

// /account as a signed-in browser uses it: the section's fields posted back.
class AccountPageTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  // Each test starts with "vesna" signed in by password alone on a running desk. session_ holds
  // her cookie for the requests that follow.
  void SetUp() override {
    SKIP_WITHOUT(database_);
    ASSERT_TRUE(AddUser(database_.url(), "vesna"));
    desk_ = std::make_unique<DeskServer>(database_.url());
    ASSERT_TRUE(desk_->ok()) << desk_->error().constData();
    port_ = desk_->port();
    session_ = Session(LogInOnce(port_, "vesna", kRightPassword));
  }

  HttpReply post(const QByteArray& page, const QByteArray& fields) {
    // Every post carries the csrf value taken from the page it was made on, placed ahead of the
    // test's own fields.
    return PostForm(port_, "/account/second-factor", session_, "csrf=" + HiddenValue(page, "csrf") + "&" + fields);
  }

  FreshDatabase database_{GetParam()};
  std::unique_ptr<DeskServer> desk_;
  quint16 port_ = 0;
  Headers session_;
};

// What a QR reader makes of the page's code: the SVG drawn to PNG, as a
// phone's camera would see it, then read.  Empty without the tools.
QByteArray ReadQrCode(const QByteArray& svg) {
  const QString reader = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  const QString drawer = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
  // Missing tools give an empty result, which the caller treats as "skip the comparison". Every
  // other failure returns a non-empty marker, so it fails the comparison instead of being skipped.
  if (reader.isEmpty() || drawer.isEmpty()) return QByteArray();
  QTemporaryDir folder;
  QFile file(folder.filePath(QStringLiteral("code.svg")));
  if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size()) return "(not written)";
  file.close();
  QProcess draw;
  draw.start(drawer, {file.fileName(), QStringLiteral("-o"), folder.filePath(QStringLiteral("code.png"))});
  if (!draw.waitForFinished(60000) || draw.exitCode() != 0) return "(not drawn)";
  QProcess read;
  read.start(reader, {QStringLiteral("--quiet"), QStringLiteral("--raw"), folder.filePath(QStringLiteral("code.png"))});
  // The reader's exit status is not checked. Whatever it prints, trimmed of whitespace, is
  // compared with the URI shown on the page.
  read.waitForFinished(60000);
  return read.readAllStandardOutput().trimmed();
}

TEST_P(AccountPageTest, TheFactorIsStoredOnlyOnceAFirstCodeConfirmsIt) {
  DatabaseView view(database_.url());
  const HttpReply account = Get(port_, "/account", session_);
  ASSERT_EQ(account.status, 200) << account.body.left(300).constData();
  const QRegularExpressionMatch shown = QRegularExpression(QStringLiteral("<code class=\"mono uri\" id=\"totp-uri\">([^<]*)</code>"))
                                            .match(QString::fromUtf8(account.body));
  ASSERT_TRUE(shown.hasMatch());
  // The page escapes "&" in the URI as "&amp;". It is turned back so the URI can be compared with
  // what the QR reader returns.
  const QByteArray uri = shown.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")).toUtf8();
  EXPECT_TRUE(uri.startsWith("otpauth://totp/Pralix%20Desk:vesna?secret=")) << uri.constData();
  const QByteArray secret = SecretOf(uri);
  EXPECT_EQ(HiddenValue(account.body, "secret"), secret);

  const qsizetype svgStart = account.body.indexOf("<svg");
  const qsizetype svgEnd = account.body.indexOf("</svg>", svgStart);
  ASSERT_TRUE(svgStart >= 0 && svgEnd > svgStart);
  // svgEnd points at the start of "</svg>", so adding its six characters keeps the closing tag.
  // For example, with svgStart 100 and svgEnd 500, mid takes 406 bytes, from 100 through 505.
  const QByteArray read = ReadQrCode(account.body.mid(svgStart, svgEnd + 6 - svgStart));
  if (read.isEmpty())
    std::cerr << "zbarimg or rsvg-convert missing: the QR code is not read back\n";
  else
    EXPECT_EQ(read, uri) << "the QR code holds the address shown";

  const QByteArray offer = "secret=" + secret + "&issued=" + HiddenValue(account.body, "issued") +
                           "&mac=" + HiddenValue(account.body, "mac");
  // This keeps the page's issued value and mac but swaps in another secret. The offer no longer
  // matches what the desk issued, and it is refused with 403 rather than 422.
  const QByteArray ownSecret = "secret=MZXW6YTBOIMZXW6YTBOIMZXW6YTBOIAA&issued=" + HiddenValue(account.body, "issued") +
                               "&mac=" + HiddenValue(account.body, "mac");
  const struct {
    const char* what;
    QByteArray fields;
    int status;
  } refused[] = {
      {"a wrong code", "action=confirm&" + offer + "&code=" + WrongCode(secret), 422},
      {"a secret of one's own", "action=confirm&" + ownSecret + "&code=" + NextCode("MZXW6YTBOIMZXW6YTBOIMZXW6YTBOIAA"),
       403},
      {"no offer at all", "action=confirm&code=" + NextCode(secret), 403},
  };
  for (const auto& r : refused) {
    const HttpReply reply = post(account.body, r.fields);
    EXPECT_EQ(reply.status, r.status) << r.what << ": " << reply.body.left(200).constData();
    // None of the three refusals may store a secret: a wrong code with a genuine offer (422), a
    // substituted secret, or no offer at all.
    EXPECT_TRUE(view.secretOf("vesna").isEmpty()) << r.what;
  }
  const HttpReply wrongAgain = post(account.body, "action=confirm&" + offer + "&code=" + WrongCode(secret));
  // After a wrong code, the page offers the same secret again, so the person's authenticator app
  // stays valid.
  EXPECT_EQ(HiddenValue(wrongAgain.body, "secret"), secret) << "the same offer after a wrong code";

  const HttpReply confirmed = post(account.body, "action=confirm&" + offer + "&code=" + CodeAt(secret, QDateTime::currentMSecsSinceEpoch()));
  EXPECT_EQ(confirmed.status, 303) << confirmed.body.left(300).constData();
  EXPECT_EQ(confirmed.header("Location"), "/account#second-factor");
  EXPECT_EQ(view.secretOf("vesna"), QString::fromLatin1(secret));
  // Once the factor is on, posting the same offer again is refused with 409.
  EXPECT_EQ(post(account.body, "action=confirm&" + offer + "&code=" + NextCode(secret)).status, 409)
      << "the offer once more while the factor is on";
  const HttpReply on = Get(port_, "/account", session_);
  EXPECT_TRUE(on.body.contains("id=\"second-factor-on\""));
  // After confirmation, the page shows the factor as on and no longer prints the secret.
  EXPECT_FALSE(on.body.contains(secret)) << "the secret is shown only while it is set up";

  // The code that confirmed it does not sign in; the next one does.
  const HalfSignedIn half = PasswordStep(port_, "vesna");
  EXPECT_EQ(CodeStep(port_, half, NextCode(secret)).status, 303);
  EXPECT_TRUE(view.audit().contains(QStringLiteral("second-factor-set-up vesna 127.0.0.1 vesna")));
}

TEST_P(AccountPageTest, RemovingTheFactorTakesTheCurrentPassword) {
  const QByteArray uri = SetUpFromCommandLine(database_.url(), "vesna");
  ASSERT_FALSE(uri.isEmpty());
  DatabaseView view(database_.url());
  const HttpReply account = Get(port_, "/account", session_);
  ASSERT_TRUE(account.body.contains("id=\"second-factor-remove\""));

  // A wrong password is refused and leaves the stored secret as it was. The right password without
  // the page's csrf value is refused too.
  const HttpReply wrong = post(account.body, "action=remove&password=" + QUrl::toPercentEncoding(kWrongPassword));
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(view.secretOf("vesna"), QString::fromLatin1(SecretOf(uri)));
  const HttpReply noCsrf = PostForm(port_, "/account/second-factor", session_,
                                    "action=remove&password=" + QUrl::toPercentEncoding(kRightPassword));
  EXPECT_EQ(noCsrf.status, 403) << "the gate wants the session's csrf";
  EXPECT_FALSE(view.secretOf("vesna").isEmpty());

  const HttpReply removed = post(account.body, "action=remove&password=" + QUrl::toPercentEncoding(kRightPassword));
  EXPECT_EQ(removed.status, 303);
  EXPECT_TRUE(view.secretOf("vesna").isEmpty());
  const QStringList audit = view.audit();
  EXPECT_TRUE(audit.contains(QStringLiteral("second-factor-removal-failed vesna 127.0.0.1 vesna")));
  EXPECT_TRUE(audit.contains(QStringLiteral("second-factor-removed vesna 127.0.0.1 vesna")));
  // The failed removal and the successful one are both logged, but the password typed is never
  // part of any entry.
  EXPECT_FALSE(audit.join('\n').contains(QString::fromLatin1(kWrongPassword))) << "never a password";
}

// Each suite runs once on SQLite and once on PostgreSQL, and KindName gives each run its name.
INSTANTIATE_TEST_SUITE_P(BothDatabases, DeskSecondFactorTest,
                         ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql), KindName);
INSTANTIATE_TEST_SUITE_P(BothDatabases, AccountPageTest, ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         KindName);

}  // namespace
}  // namespace pralix::desk::test
