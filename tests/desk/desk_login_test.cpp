// The sign-in of the real pralix-desk over loopback, as an attacker and a
// person meet it: many attempts at once from one address against the
// slow-down (two desks on one database), the right password from another
// address meanwhile and afterwards, the form's token bound to the desks of
// one database, the "__Host-" cookies behind a TLS proxy and a request with
// two session cookies, and where a login leads back to.

#include <QElapsedTimer>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "auth/login_throttle.h"
#include "store/database_url.h"
#include "store/sql_connection.h"
#include "support/desk_process.h"
#include "support/fresh_database.h"
#include "support/login_form.h"

namespace pralix::desk::test {
namespace {

// Tests that tell addresses apart start their desks with this and give each request its address
// through From(); requests sent without From() all count as one address, as the sixth attempt in
// the wrong-user test shows.
const QStringList kBehindProxy = {QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")};
// A 403 counts as a checked password only when its body holds these words; an expired-form 403
// lacks them, so SendAtOnce cannot mistake one for the other.
const QByteArray kWrongCredentials = "Wrong user or password.";

// One header only; callers join it to the cookie headers with +, so the desk reads the forwarded
// address and the form cookie from the same request.
Headers From(const QByteArray& address) { return {{"X-Forwarded-For", address}}; }

// The line of the page that says what went wrong.
QByteArray ErrorLine(const HttpReply& reply) {
  // Takes the first line holding class="error" and returns empty when none has it. The
  // unknown-user and wrong-password pages need match only in this line, not in the rest of their
  // HTML.
  for (const QByteArray& line : reply.body.split('\n'))
    if (line.contains("class=\"error\"")) return line;
  return QByteArray();
}

// The csrf token of the database's one session, as its pages' forms carry it.
QByteArray OnlySessionsCsrf(const QString& databaseUrl) {
  // Opens its own connection beside the running desk and reads the sessions table directly.
  QString error;
  const DatabaseUrl url = *ParseDatabaseUrl(databaseUrl, &error);
  SqlConnection connection(url, *DialectFor(url.kind));
  QSqlQuery query(connection.database());
  // With several sessions this returns whichever row the database yields first; a failed query or
  // an empty table gives an empty token, which the caller asserts against.
  return query.exec(QStringLiteral("SELECT csrf_token FROM sessions")) && query.next() ? query.value(0).toByteArray()
                                                                                        : QByteArray();
}

// The most attempts the rule can have heard in a row from one place within
// elapsedMs: the free ones, then one more for each doubled wait that fits.
int MostHeardWithin(qint64 elapsedMs, const AttemptLimit& limit) {
  // The free attempts are always heard; from there the loop adds one attempt for each next wait
  // that still fits.
  int heard = limit.freeAttempts;
  // Waits add up. If freeAttempts were 5 and the delays after the fifth and sixth were 1000 and
  // 2000 ms, an elapsedMs of 2500 gives 6: 1000 fits, but 1000+2000 does not.
  for (qint64 waited = 0; waited + DelayAfterMs(heard, limit) <= elapsedMs; ++heard) waited += DelayAfterMs(heard, limit);
  return heard;
}

struct Burst {
  int heard = 0;    // answered after a password check: 403 with the wrong-credentials words
  int refused = 0;  // answered unheard: 429 with Retry-After, no session
  // Runs from before the first connection to after the last answer, so connecting and meanwhile()
  // only widen the bound MostHeardWithin allows.
  qint64 elapsedMs = 0;
};

// Every request on its own connection, all sent before any answer is read;
// meanwhile() runs while they are under way.
Burst SendAtOnce(const std::vector<std::pair<quint16, QByteArray>>& requests, const std::function<void()>& meanwhile) {
  QElapsedTimer timer;
  timer.start();
  // Each request keeps its own connection open until its answer is read, so all of them are
  // pending at the desk together rather than queued on one socket.
  std::vector<std::unique_ptr<HttpConnection>> connections;
  for (const auto& [port, request] : requests) {
    connections.push_back(std::make_unique<HttpConnection>(port));
    EXPECT_TRUE(connections.back()->send(request));
  }
  // Runs after every request is sent and before any answer is read, so its own exchange overlaps
  // the burst.
  meanwhile();
  Burst burst;
  for (const auto& connection : connections) {
    const HttpReply reply = connection->receive();
    // No attempt in a burst may receive a session, whatever status it got.
    EXPECT_TRUE(SetCookieOf(reply, "pralix_desk_session").isEmpty()) << reply.status;
    if (reply.status == 403 && reply.body.contains(kWrongCredentials)) {
      ++burst.heard;
    } else if (reply.status == 429) {
      ++burst.refused;
      EXPECT_GE(reply.header("Retry-After").toInt(), 1);
    } else {
      // Any other answer, such as an expired-form 403, lands in neither tally, so the caller's sum
      // check also fails.
      ADD_FAILURE() << "answered " << reply.status << ": " << reply.body.left(200).constData();
    }
  }
  burst.elapsedMs = timer.elapsed();
  return burst;
}

class DeskLoginTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT(database_);
    // Each parameterised test starts from a fresh database holding only the user ana.
    ASSERT_TRUE(AddUser(database_.url(), "ana"));
  }

  FreshDatabase database_{GetParam()};
};

TEST_P(DeskLoginTest, FortyAttemptsAtOnceFromOneAddressAreHeardOnlyAsTheRuleAllows) {
  // The attempts alternate between these two processes, so the bound below holds only if the count
  // of failures is shared through the database they both use.
  DeskServer first(database_.url(), kBehindProxy);
  DeskServer second(database_.url(), kBehindProxy);
  ASSERT_TRUE(first.ok() && second.ok()) << first.error().constData() << second.error().constData();
  // One form serves them all: a desk on the database made its token.
  const QByteArray token = FetchLoginForm(first.port()).token;
  std::vector<std::pair<quint16, QByteArray>> attempts;
  // Even i goes to the first desk and odd i to the second, twenty each, all with the same wrong
  // password from one address.
  for (int i = 0; i < 40; ++i)
    attempts.emplace_back(i % 2 ? second.port() : first.port(),
                          LoginPost("ana", kWrongPassword, token, FormCookie(token) + From("203.0.113.7")));
  HttpReply meanwhile;
  const Burst burst = SendAtOnce(attempts, [&] {
    // The right password from a second address, sent while the burst is pending, must still get a
    // session.
    meanwhile = LogInOnce(second.port(), "ana", kRightPassword, From("198.51.100.20"));
  });
  // The rule for one account at one address; the default ThrottleRule is the one the desks are
  // expected to use.
  const AttemptLimit limit = ThrottleRule{}.accountAtAddress;
  EXPECT_EQ(burst.heard + burst.refused, 40);
  EXPECT_GE(burst.heard, limit.freeAttempts);
  // Failures must not be heard faster than the doubling waits let through in the measured time,
  // even across two desks.
  EXPECT_LE(burst.heard, MostHeardWithin(burst.elapsedMs, limit)) << "in " << burst.elapsedMs << " ms";
  EXPECT_EQ(meanwhile.status, 303) << "the person at another address";
  EXPECT_FALSE(CookieValueIn(SetCookieOf(meanwhile, "pralix_desk_session")).isEmpty());

  // The right password now: held at the guesser's address only.
  EXPECT_EQ(LogInOnce(first.port(), "ana", kRightPassword, From("203.0.113.7")).status, 429);
  // A third address with no failures gets in through the first desk, so the hold never reached the
  // account as a whole.
  EXPECT_EQ(LogInOnce(first.port(), "ana", kRightPassword, From("192.0.2.44")).status, 303);
  EXPECT_EQ(first.terminate(), 0);
  EXPECT_EQ(second.terminate(), 0);
}

// Runs each TEST_P once against SQLite and once against PostgreSQL, named by KindName.
INSTANTIATE_TEST_SUITE_P(BothDatabases, DeskLoginTest, ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         KindName);

TEST(DeskLogin, GuessesAtManyNamesFromOneAddressAreHeardOnlyAsTheAddressRuleAllows) {
  FreshDatabase database(DatabaseKind::Sqlite);
  DeskServer desk(database.url(), kBehindProxy);
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  const QByteArray token = FetchLoginForm(desk.port()).token;
  std::vector<std::pair<quint16, QByteArray>> attempts;
  // Thirty different names, each tried once, so no per-account limit is reached and only the
  // address rule can refuse; none of the names exist.
  for (int i = 0; i < 30; ++i)
    attempts.emplace_back(desk.port(), LoginPost("user" + QByteArray::number(i), kWrongPassword, token,
                                                 FormCookie(token) + From("203.0.113.8")));
  const Burst burst = SendAtOnce(attempts, [] {});
  const AttemptLimit limit = ThrottleRule{}.address;
  EXPECT_EQ(burst.heard + burst.refused, 30);
  EXPECT_GE(burst.heard, limit.freeAttempts);
  EXPECT_LE(burst.heard, MostHeardWithin(burst.elapsedMs, limit)) << "in " << burst.elapsedMs << " ms";
  EXPECT_EQ(desk.terminate(), 0);
}

TEST(DeskLogin, WrongUserAndWrongPasswordLookAlikeAndFailuresHoldOnlyTheirOwnAddress) {
  FreshDatabase database(DatabaseKind::Sqlite);
  ASSERT_TRUE(AddUser(database.url(), "ana"));
  DeskServer desk(database.url(), kBehindProxy);
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  // Without From() both requests share the loopback address, so the unknown name and ana's
  // failures come from one place.
  const HttpReply unknown = LogInOnce(desk.port(), "nobody", kRightPassword);
  const HttpReply wrong = LogInOnce(desk.port(), "ana", kWrongPassword);
  EXPECT_EQ(unknown.status, 403);
  EXPECT_EQ(wrong.status, 403);
  EXPECT_TRUE(wrong.body.contains(kWrongCredentials));
  EXPECT_EQ(ErrorLine(unknown), ErrorLine(wrong));
  // Five for ana from here: the sixth, the right password, waits unheard.
  for (int i = 2; i <= 5; ++i) ASSERT_EQ(LogInOnce(desk.port(), "ana", kWrongPassword).status, 403) << i;
  const HttpReply sixth = LogInOnce(desk.port(), "ana", kRightPassword);
  EXPECT_EQ(sixth.status, 429);
  EXPECT_GE(sixth.header("Retry-After").toInt(), 1);
  // The first hold after the free attempts is bounded at 30 seconds.
  EXPECT_LE(sixth.header("Retry-After").toInt(), 30);
  EXPECT_TRUE(SetCookieOf(sixth, "pralix_desk_session").isEmpty());
  // Not from an address with no failures of its own, nor for another name here.
  EXPECT_EQ(LogInOnce(desk.port(), "ana", kRightPassword, From("198.51.100.20")).status, 303);
  // Another name from the same address is still checked, so the six failures here have not reached
  // the address rule.
  EXPECT_EQ(LogInOnce(desk.port(), "bob", kWrongPassword).status, 403);
  EXPECT_EQ(desk.terminate(), 0);
}

TEST(DeskLogin, TheFormsTokenCountsOnlyFromADeskOnTheSameDatabase) {
  FreshDatabase database(DatabaseKind::Sqlite);
  FreshDatabase another(DatabaseKind::Sqlite);
  ASSERT_TRUE(AddUser(database.url(), "ana"));
  DeskServer desk(database.url());
  DeskServer sameDatabase(database.url());
  DeskServer otherDatabase(another.url());
  ASSERT_TRUE(desk.ok() && sameDatabase.ok() && otherDatabase.ok());
  // Fetched from one desk and posted to another process on the same database, so the token cannot
  // rest on one process's memory.
  const QByteArray token = FetchLoginForm(sameDatabase.port()).token;
  const QByteArray foreign = FetchLoginForm(otherDatabase.port()).token;
  // The case that follows keeps the first two dot-separated parts and replaces only the third.
  const QList<QByteArray> parts = token.split('.');
  ASSERT_EQ(parts.size(), 3) << token.constData();
  struct Case {
    const char* what;
    QByteArray csrf;
    Headers cookies;
    int status;
  } cases[] = {
      {"a pair the client made up", "X", FormCookie("X"), 403},
      {"a token of the right shape, made up", parts[0] + '.' + parts[1] + ".AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
       FormCookie(parts[0] + '.' + parts[1] + ".AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), 403},
      {"a desk's token on another database", foreign, FormCookie(foreign), 403},
      {"the field without the cookie", token, {}, 403},
      {"the form cookie twice", token, {{"Cookie", "pralix_desk_login=" + token + "; __Host-pralix_desk_login=" + token}}, 403},
      {"another desk's on this database", token, FormCookie(token), 303},
  };
  for (const Case& c : cases) {
    const HttpReply reply = Exchange(desk.port(), LoginPost("ana", kRightPassword, c.csrf, c.cookies));
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_EQ(SetCookieOf(reply, "pralix_desk_session").isEmpty(), c.status != 303) << c.what;
    if (c.status == 403) {
      // Each refused case fails on the form before the password is looked at, so the body says the
      // form expired, not the wrong-credentials words.
      EXPECT_TRUE(reply.body.contains("The form expired")) << c.what;
    }
  }
  EXPECT_EQ(desk.terminate(), 0);
  EXPECT_EQ(sameDatabase.terminate(), 0);
  EXPECT_EQ(otherDatabase.terminate(), 0);
}

TEST(DeskLogin, BehindTlsTheCookiesAreHostPrefixedAndTwoSessionCookiesAreRefused) {
  FreshDatabase database(DatabaseKind::Sqlite);
  ASSERT_TRUE(AddUser(database.url(), "ana"));
  DeskServer desk(database.url(), kBehindProxy);
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  // Sent on every request in this test; without it the desk answers as over plain HTTP, with the
  // unprefixed cookie names.
  const Headers tls = {{"X-Forwarded-Proto", "https"}};
  const LoginForm form = FetchLoginForm(desk.port(), "/login", tls);
  EXPECT_TRUE(SetCookieOf(form.reply, "pralix_desk_login").isEmpty());
  // The whole Set-Cookie line is pinned: attributes, order and the one-hour life.
  EXPECT_EQ(SetCookieOf(form.reply, "__Host-pralix_desk_login"),
            "__Host-pralix_desk_login=" + form.token + "; HttpOnly; SameSite=Strict; Path=/; Max-Age=3600; Secure");

  const HttpReply in =
      Exchange(desk.port(), LoginPost("ana", kRightPassword, form.token, FormCookie(form.token, "__Host-pralix_desk_login") + tls));
  ASSERT_EQ(in.status, 303) << in.body.constData();
  // The session value is taken once and reused below under both cookie names.
  const QByteArray session = CookieValueIn(SetCookieOf(in, "__Host-pralix_desk_session"));
  EXPECT_EQ(SetCookieOf(in, "__Host-pralix_desk_session"),
            "__Host-pralix_desk_session=" + session + "; HttpOnly; SameSite=Strict; Path=/; Secure");
  // What a desk before the prefix set goes, so the browser sends one of each.
  EXPECT_EQ(SetCookieOf(in, "pralix_desk_session"), "pralix_desk_session=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0; Secure");
  // Sign-in ends the login form's cookie under both names.
  EXPECT_EQ(SetCookieOf(in, "__Host-pralix_desk_login"),
            "__Host-pralix_desk_login=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0; Secure");
  // Cleared on Path=/login, unlike the others on Path=/; a browser replaces a cookie only when
  // name and path both match.
  EXPECT_EQ(SetCookieOf(in, "pralix_desk_login"),
            "pralix_desk_login=; HttpOnly; SameSite=Strict; Path=/login; Max-Age=0; Secure");

  const QByteArray prefixed = "__Host-pralix_desk_session=" + session;
  const QByteArray plain = "pralix_desk_session=" + session;
  struct Case {
    const char* what;
    QByteArray cookies;
    int page;  // GET /
    int api;   // GET /api/printers
  } cases[] = {
      {"the prefixed one", prefixed, 200, 200},
      {"the plain name, as a desk before the prefix set it", plain, 200, 200},
      {"both names", prefixed + "; " + plain, 400, 400},
      {"the plain name twice, one another site's", plain + "; pralix_desk_session=someone-elses", 400, 400},
      {"the prefixed name twice", prefixed + "; " + prefixed, 400, 400},
  };
  for (const Case& c : cases) {
    // Each case also carries the TLS header, so only the cookies differ between cases.
    const Headers headers = Headers{{"Cookie", c.cookies}} + tls;
    const HttpReply page = Exchange(desk.port(), BuildRequest("GET", "/", headers, ""));
    EXPECT_EQ(page.status, c.page) << c.what;
    if (c.page == 400) {
      EXPECT_TRUE(page.body.contains("two session cookies")) << c.what;
    }
    // The API refuses the same cookie sets the page refuses.
    EXPECT_EQ(Exchange(desk.port(), BuildRequest("GET", "/api/printers", headers, "")).status, c.api) << c.what;
  }
  // A logout carrying two is refused too; the session lives on.
  const QByteArray csrf = OnlySessionsCsrf(database.url());
  ASSERT_FALSE(csrf.isEmpty());
  // Posts a form-encoded logout carrying the session's csrf token and the cookies given.
  const auto logout = [&](const QByteArray& cookies) {
    return Exchange(desk.port(), BuildRequest("POST", "/logout",
                                              Headers{{"Content-Type", "application/x-www-form-urlencoded"}, {"Cookie", cookies}} + tls,
                                              "csrf=" + csrf));
  };
  // Refused with 400; the session survives, since the single-cookie logout below still ends it
  // with 303.
  EXPECT_EQ(logout(prefixed + "; " + plain).status, 400);
  const HttpReply out = logout(prefixed);
  EXPECT_EQ(out.status, 303);
  EXPECT_EQ(SetCookieOf(out, "__Host-pralix_desk_session"),
            "__Host-pralix_desk_session=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0; Secure");
  EXPECT_EQ(SetCookieOf(out, "pralix_desk_session"), "pralix_desk_session=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0; Secure");
  // After logout the old session value sends a page request back with 303, even without the TLS
  // header.
  EXPECT_EQ(Exchange(desk.port(), BuildRequest("GET", "/", {{"Cookie", prefixed}}, "")).status, 303);
  EXPECT_EQ(desk.terminate(), 0);
}

TEST(DeskLogin, ALoginLeadsBackToThePageExactlyAsItWasAskedFor) {
  FreshDatabase database(DatabaseKind::Sqlite);
  ASSERT_TRUE(AddUser(database.url(), "ana"));
  DeskServer desk(database.url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  // Percent-escapes, several query parameters and a printer path with a query must come back byte
  // for byte, not decoded or reordered.
  const QByteArray asked[] = {"/?q=Novi%20Sad", "/?q=%C5%A0abac&sort=pib&order=desc", "/printers/AG100001?raw=1"};
  for (const QByteArray& target : asked) {
    const HttpReply toLogin = Exchange(desk.port(), BuildRequest("GET", target, {}, ""));
    ASSERT_EQ(toLogin.status, 303) << target.constData();
    const QByteArray location = toLogin.header("Location");
    ASSERT_TRUE(location.startsWith("/login?next=")) << location.constData();
    // The form at the redirect's location carries next, which the post below sends back.
    const LoginForm form = FetchLoginForm(desk.port(), location);
    const HttpReply in = Exchange(desk.port(), LoginPost("ana", kRightPassword, form.token, FormCookie(form.token), form.next));
    ASSERT_EQ(in.status, 303) << target.constData();
    EXPECT_EQ(in.header("Location"), target);
  }

  // A 7 KB search: the way to the login drops what no proxy would pass on.
  const HttpReply longQuery = Exchange(desk.port(), BuildRequest("GET", "/?q=" + QByteArray(7 * 1024, 'a'), {}, ""));
  // A query this long is dropped and the redirect goes to /login with no next, keeping the whole
  // response head under 2 KB.
  EXPECT_EQ(longQuery.status, 303);
  EXPECT_EQ(longQuery.header("Location"), "/login");
  EXPECT_LT(longQuery.head.size(), 2048);
  // Never to another site, whatever next says.
  for (const QString& next : {QStringLiteral("//evil.example/"), QStringLiteral("https://evil.example/"),
                              QStringLiteral("/\\evil.example/")}) {
    // A fresh form for each try, so a used token cannot decide the outcome.
    const LoginForm form = FetchLoginForm(desk.port());
    const HttpReply in = Exchange(desk.port(), LoginPost("ana", kRightPassword, form.token, FormCookie(form.token), next));
    // Every next that points off the desk sends the login to / instead.
    EXPECT_EQ(in.header("Location"), "/") << next.toStdString();
  }
  EXPECT_EQ(desk.terminate(), 0);
}

}  // namespace
}  // namespace pralix::desk::test
