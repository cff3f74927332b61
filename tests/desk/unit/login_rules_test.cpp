// The login's own rules, under a clock the test sets: the slow-down's
// counts and waits, the form's signed token, where a login leads back to,
// and the cookies with and without TLS.

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "auth/cookies.h"
#include "auth/login_form_tokens.h"
#include "auth/login_next.h"
#include "auth/login_throttle.h"
#include "auth/sodium.h"
#include "http/page_handler.h"
#include "records/fleet_filter.h"

namespace pralix::desk {
namespace {

// A fixed clock, so every wait and every count below is exact.
constexpr qint64 kNow = 1796803200000;  // 2026-12-09T08:00:00Z
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;

// When an attempt is heard, both counts go up by one and take the current time. When it must wait,
// both counts stay as they were. The wait is 30 s × 2^(attempts − free), counted from the last
// attempt and capped at 15 min. A count whose last attempt is 24 h old or more starts again. For
// the row "the longer of the two waits", the account has 6 attempts made 10 s ago, so it waits 60
// − 10 = 50 s. The address has 20 attempts made 5 s ago, so it waits 30 − 5 = 25 s. The answer is
// 50 s.
TEST(LoginThrottle, EachAttemptIsCountedWhenHeardAndWaitsAsTheCountsSay) {
  const ThrottleRule rule;  // 5 free per account at an address, 20 per address; then 30 s doubling up to 15 min
  // AttemptCount is the number of attempts and the time of the last one.
  const auto at = [](int attempts, qint64 last) { return AttemptCount{attempts, last}; };
  struct Case {
    const char* what;
    LoginCounts before;
    // A wait of 0 means the attempt was heard and counted. Any other wait means the attempt was
    // turned away with the counts unchanged.
    qint64 waitMs;  // 0: heard
    LoginCounts after;
  } cases[] = {
      {"the first", {}, 0, {at(1, kNow), at(1, kNow)}},
      {"the fifth in a row at once", {at(4, kNow), at(4, kNow)}, 0, {at(5, kNow), at(5, kNow)}},
      {"the sixth at once waits 30 s", {at(5, kNow), at(5, kNow)}, 30 * kSecond, {at(5, kNow), at(5, kNow)}},
      {"the sixth 1 ms early", {at(5, kNow - 30 * kSecond + 1), at(5, kNow)}, 1, {at(5, kNow - 30 * kSecond + 1), at(5, kNow)}},
      {"the sixth on time", {at(5, kNow - 30 * kSecond), at(5, kNow - 30 * kSecond)}, 0, {at(6, kNow), at(6, kNow)}},
      {"the seventh waits twice as long", {at(6, kNow), at(6, kNow)}, 60 * kSecond, {at(6, kNow), at(6, kNow)}},
      {"the wait stops growing at 15 min", {at(15, kNow), at(15, kNow)}, 15 * kMinute, {at(15, kNow), at(15, kNow)}},
      {"a count in the millions does not overflow", {at(5000000, kNow), {}}, 15 * kMinute, {at(5000000, kNow), {}}},
      {"a count a day old starts again", {at(40, kNow - 24 * kHour), at(40, kNow - 24 * kHour)}, 0,
       {at(1, kNow), at(1, kNow)}},
      {"a day less 1 ms is remembered", {at(40, kNow - 24 * kHour + 1), {}}, 0, {at(41, kNow), at(1, kNow)}},
      {"another account at the address: the address's own count", {{}, at(19, kNow)}, 0, {at(1, kNow), at(20, kNow)}},
      {"the address after 20 waits, whichever account", {{}, at(20, kNow)}, 30 * kSecond, {{}, at(20, kNow)}},
      {"the longer of the two waits", {at(6, kNow - 10 * kSecond), at(20, kNow - 5 * kSecond)}, 50 * kSecond,
       {at(6, kNow - 10 * kSecond), at(20, kNow - 5 * kSecond)}},
  };
  // ReserveAttempt is pure: it takes the counts and the time and returns the new counts.
  for (const Case& c : cases) {
    const ThrottleAnswer answer = ReserveAttempt(c.before, kNow, rule);
    EXPECT_EQ(answer.waitMs, c.waitMs) << c.what;
    EXPECT_EQ(answer.counts, c.after) << c.what;
  }
}

// All forty come at the same instant, so the account-at-address limit of 5 is reached long before
// the address limit of 20. Only 5 are heard.
TEST(LoginThrottle, FortyAtOnceHearFiveAndAPatientGuesserWaitsDoublingUpToTheCap) {
  const ThrottleRule rule;
  LoginCounts counts;
  int heard = 0;
  for (int i = 0; i < 40; ++i) {
    const ThrottleAnswer answer = ReserveAttempt(counts, kNow, rule);
    heard += answer.waitMs == 0;
    counts = answer.counts;
  }
  EXPECT_EQ(heard, rule.accountAtAddress.freeAttempts);

  // One who tries again the moment the wait is over.
  qint64 now = kNow;
  std::vector<qint64> waits;
  for (int i = 0; i < 8; ++i) {
    const qint64 wait = ReserveAttempt(counts, now, rule).waitMs;
    waits.push_back(wait);
    now += wait;
    counts = ReserveAttempt(counts, now, rule).counts;
  }
  const std::vector<qint64> expected = {30 * kSecond, 60 * kSecond,  2 * kMinute,  4 * kMinute,
                                        8 * kMinute,  15 * kMinute, 15 * kMinute, 15 * kMinute};
  EXPECT_EQ(waits, expected);
}

// A success clears the count for the account at this address. It lowers the address count by one
// and keeps its time. An empty count stays empty.
TEST(LoginThrottle, ASuccessClearsItsAccountAtTheAddressAndGivesItsOwnAttemptBack) {
  const struct {
    LoginCounts before;
    LoginCounts after;
  } cases[] = {
      {{{4, kNow}, {9, kNow}}, {{}, {8, kNow}}},
      {{{1, kNow}, {1, kNow}}, {{}, {0, kNow}}},
      {{{}, {}}, {{}, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(AfterSuccess(c.before), c.after) << c.before.address.attempts;
}

// A token is three dot-separated parts: nonce, issue time and MAC. It is valid from 5 min before
// its issue time to 1 h after it, and only under the same key. Changing any part breaks it, even a
// leading zero on the time, which would still name the same number.
TEST(LoginFormToken, OnlyATokenMadeWithTheKeyWithinTheHourCounts) {
  // FormToken and FormTokenValid depend on the sodium library being started first.
  ASSERT_TRUE(StartSodium());
  const QByteArray key = "the desks' key";
  const QByteArray token = FormToken(key, "nonce-bytes-18-long", kNow);
  const QList<QByteArray> parts = token.split('.');
  ASSERT_EQ(parts.size(), 3);
  // Replaces one of the three parts and leaves the other two as made.
  const auto forged = [&](int part, const QByteArray& value) {
    QList<QByteArray> changed = parts;
    changed[part] = value;
    return changed.join('.');
  };
  struct Case {
    const char* what;
    QByteArray key;
    QByteArray token;
    qint64 nowMs;
    bool valid;
  } cases[] = {
      {"as made", key, token, kNow, true},
      {"an hour later", key, token, kNow + kHour, true},
      {"an hour and 1 ms later", key, token, kNow + kHour + 1, false},
      {"from a desk 5 min ahead", key, token, kNow - 5 * kMinute, true},
      {"from a desk further ahead", key, token, kNow - 5 * kMinute - 1, false},
      {"another database's key", "another key", token, kNow, false},
      {"another nonce", key, forged(0, "AAAAAAAAAAAAAAAAAAAAAAAA"), kNow, false},
      {"a later time", key, forged(1, QByteArray::number(kNow + 1)), kNow, false},
      {"the time with a leading zero", key, forged(1, "0" + parts[1]), kNow, false},
      {"the MAC cut short", key, forged(2, parts[2].chopped(1)), kNow, false},
      {"a pair a client made up", key, "X", kNow, false},
      {"empty", key, "", kNow, false},
      {"four parts", key, token + ".x", kNow, false},
  };
  for (const Case& c : cases) EXPECT_EQ(FormTokenValid(c.key, c.token, c.nowMs), c.valid) << c.what;
  // The last part is 43 base64url characters without padding, which is 32 bytes.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+\\.\\d+\\.[A-Za-z0-9_-]{43}$"))
                  .match(QString::fromLatin1(token))
                  .hasMatch())
      << token.constData();
}

// Only a path that starts with a single "/" is kept. Anything starting with "//" or "/\", a full
// URL, a relative name, a space or a CR/LF turns into "/".
TEST(LoginNext, ALoginLeadsBackOnlyToThisDeskAsTheRequestSentIt) {
  const std::pair<const char*, const char*> safe[] = {
      {"/printers/AB123?sort=pib", "/printers/AB123?sort=pib"},
      {"/", "/"},
      {"", "/"},
      {"printers", "/"},
      {"//evil.example/", "/"},
      {"/\\evil.example/", "/"},
      {"https://evil.example/", "/"},
      {"/a b", "/"},
      {"/a\r\nSet-Cookie: x=1", "/"},
  };
  for (const auto& [next, path] : safe) EXPECT_EQ(SafeLocalPath(QString::fromLatin1(next)), QLatin1String(path)) << next;

  // NextLocation keeps valid %XX escapes, turns a stray "%" into "%25", and percent-encodes
  // non-ASCII as UTF-8, along with quotes, angle brackets and "#". The length is checked after
  // encoding. An "Š" is 2 UTF-8 bytes and 6 encoded characters, so 700 of them come to 4200 bytes,
  // which is over kMaxNextBytes. A path of exactly kMaxNextBytes passes.
  const std::pair<QString, QByteArray> locations[] = {
      {QStringLiteral("/?q=Novi%20Sad"), "/?q=Novi%20Sad"},
      {QStringLiteral("/printers/AG%2F1?x=1&y=a+b"), "/printers/AG%2F1?x=1&y=a+b"},
      {QString::fromUtf8("/?q=\xC5\xA0" "abac"), "/?q=%C5%A0abac"},
      {QStringLiteral("/?q=100%"), "/?q=100%25"},
      {QStringLiteral("/?q=%zz"), "/?q=%25zz"},
      {QStringLiteral("/a\"<b>#c"), "/a%22%3Cb%3E%23c"},
      {QStringLiteral("//evil.example/"), "/"},
      {QStringLiteral("/") + QString(kMaxNextBytes - 1, u'a'), "/" + QByteArray(kMaxNextBytes - 1, 'a')},
      {QStringLiteral("/") + QString(kMaxNextBytes, u'a'), "/"},
      {QStringLiteral("/?q=") + QString(700, QChar(0x0160)), "/"},  // 700 characters, 4200 bytes encoded
  };
  for (const auto& [next, location] : locations) EXPECT_EQ(NextLocation(next), location) << next.left(40).toStdString();
}

// LoginLocation puts the target in as a single query value. Reading it back with QueryValue and
// passing it through NextLocation returns the very same bytes.
TEST(LoginNext, TheLoginLinkCarriesTheTargetOnceEncodedAndDropsOneTooLong) {
  const QByteArray targets[] = {"/?q=Novi%20Sad", "/printers/AG%2F1?x=1&sort=pib", "/", "/?q=a+b&page=2"};
  for (const QByteArray& target : targets) {
    const QByteArray location = LoginLocation(target);
    ASSERT_TRUE(location.startsWith("/login?next=")) << location.constData();
    // As the login form reads it, and as the login's 303 then sends it.
    const std::optional<QString> next = QueryValue(location.mid(int(sizeof("/login?") - 1)), "next");
    ASSERT_TRUE(next) << location.constData();
    EXPECT_EQ(next->toLatin1(), target);
    EXPECT_EQ(NextLocation(*next), target);
  }
  // The escape "%20" is encoded again as "%2520", so the target's own escapes come through the
  // round trip unchanged.
  EXPECT_EQ(LoginLocation("/?q=Novi%20Sad"), "/login?next=%2F%3Fq%3DNovi%2520Sad");
  EXPECT_EQ(LoginLocation("/?q=" + QByteArray(7 * 1024, 'a')), "/login");
  // Short enough before the login's encoding, too long after it.
  EXPECT_EQ(LoginLocation("/?q=" + QByteArray(1000, '%')), "/login");
}

// Cookie values are gathered from every Cookie header, whatever the header name's case. They are
// matched by the whole cookie name, plain or with the exact-case "__Host-" prefix. SoleCookieValue
// gives a value only when there is exactly one, so the same value sent twice counts as none.
TEST(Cookies, EitherNameIsReadAndATwiceSentCookieCountsAsNone) {
  struct Case {
    const char* what;
    QList<QPair<QByteArray, QByteArray>> headers;
    QList<QByteArray> values;
    std::optional<QByteArray> sole;
  } cases[] = {
      {"plain", {{"Cookie", "other=1; pralix_desk_session=abc=; x=2"}}, {"abc="}, QByteArray("abc=")},
      {"prefixed", {{"Cookie", "__Host-pralix_desk_session=abc"}}, {"abc"}, QByteArray("abc")},
      {"none", {{"Cookie", "pralix_desk=1; xpralix_desk_session=2; __host-pralix_desk_session=3"}}, {}, std::nullopt},
      {"twice under one name", {{"Cookie", "pralix_desk_session=a; pralix_desk_session=b"}}, {"a", "b"}, std::nullopt},
      {"under both names, in two headers",
       {{"Cookie", "__Host-pralix_desk_session=a"}, {"cookie", "pralix_desk_session=a"}}, {"a", "a"}, std::nullopt},
  };
  for (const Case& c : cases) {
    HttpRequest request;
    request.headers = c.headers;
    EXPECT_EQ(CookieValues(request, kSessionCookie), c.values) << c.what;
    EXPECT_EQ(SoleCookieValue(request, kSessionCookie), c.sole) << c.what;
  }
}

// Over TLS the name gets the "__Host-" prefix and Secure is added, and the path becomes "/" even
// for the login cookie. A max age of -1 leaves Max-Age out.
TEST(Cookies, OverTlsTheyCarryTheHostPrefixSecureAndPathSlash) {
  EXPECT_EQ(SetCookie(kSessionCookie, "v", "/", -1, false), "pralix_desk_session=v; HttpOnly; SameSite=Strict; Path=/");
  EXPECT_EQ(SetCookie(kSessionCookie, "v", "/", -1, true),
            "__Host-pralix_desk_session=v; HttpOnly; SameSite=Strict; Path=/; Secure");
  EXPECT_EQ(SetCookie(kLoginCookie, "t", kLoginPath, 3600, false),
            "pralix_desk_login=t; HttpOnly; SameSite=Strict; Path=/login; Max-Age=3600");
  EXPECT_EQ(SetCookie(kLoginCookie, "t", kLoginPath, 3600, true),
            "__Host-pralix_desk_login=t; HttpOnly; SameSite=Strict; Path=/; Max-Age=3600; Secure");
  EXPECT_EQ(DeleteCookie(kLoginCookie, kLoginPath, true), "__Host-pralix_desk_login=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0; Secure");
  // Over TLS this gives a second header that clears the unprefixed name at its own path, /login.
  // Without TLS it gives nothing.
  EXPECT_EQ(DeleteUnprefixedCookie(kLoginCookie, kLoginPath, true),
            "pralix_desk_login=; HttpOnly; SameSite=Strict; Path=/login; Max-Age=0; Secure");
  EXPECT_EQ(DeleteUnprefixedCookie(kLoginCookie, kLoginPath, false), std::nullopt);

  // TLS is inferred only when the peer is a listed proxy and X-Forwarded-Proto says https, in any
  // case. The IPv4-mapped form of the proxy counts as the proxy. The same header from any other
  // peer is ignored.
  const QList<QHostAddress> proxies = {QHostAddress(QStringLiteral("127.0.0.1"))};
  struct Case {
    const char* peer;
    QByteArray proto;
    bool tls;
  } cases[] = {{"127.0.0.1", "https", true},
               {"::ffff:127.0.0.1", "HTTPS", true},
               {"127.0.0.1", "http", false},
               {"127.0.0.1", "", false},
               {"192.0.2.9", "https", false}};
  for (const Case& c : cases) {
    HttpRequest forwarded;
    forwarded.peer = QHostAddress(QString::fromLatin1(c.peer));
    if (!c.proto.isEmpty()) forwarded.headers = {{"X-Forwarded-Proto", c.proto}};
    EXPECT_EQ(CameOverTls(forwarded, proxies), c.tls) << c.peer << ' ' << c.proto.constData();
  }
}

}  // namespace
}  // namespace pralix::desk
