// Logins, sessions and tokens on real SQLite and PostgreSQL databases, with
// the clock in the test's hand: the slow-down's counts and waits and the
// sessions' lifetimes without sleeping, the counts kept right by two
// connections at once, and the desks' shared secret.

#include <QDateTime>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "auth/api_tokens.h"
#include "auth/cookies.h"
#include "auth/login_service.h"
#include "auth/secret_text.h"
#include "auth/session_policy.h"
#include "auth/sessions.h"
#include "auth/sodium.h"
#include "store/database_url.h"
#include "store/open_account_store.h"
#include "support/fresh_database.h"

namespace pralix::desk::test {
namespace {

constexpr qint64 kT0 = 1796803200000;  // 2026-12-09T08:00:00Z
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;

class AccountsTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartSodium());
    SKIP_WITHOUT(database_);
    QString error;
    store_ = OpenAccountStore(*ParseDatabaseUrl(database_.url(), &error), kT0);
    ASSERT_TRUE(store_->addUser(QStringLiteral("ana"), "$argon2id$stand-in", kT0));
    sessions_ = std::make_unique<Sessions>(*store_, random_, [this] { return now_; });
  }

  // The counts as stored, read in a change that leaves them.
  LoginCounts CountsOf(const QString& account, const QString& address) {
    LoginCounts seen;
    store_->changeLoginCounts(account, address, 0, [&](const LoginCounts& counts) {
      seen = counts;
      return std::optional<LoginCounts>();
    });
    return seen;
  }

  HttpRequest WithCookie(const QByteArray& id) {
    HttpRequest request;
    request.headers = {{"Cookie", QByteArray(kSessionCookie) + '=' + id}};
    return request;
  }

  FreshDatabase database_{GetParam()};
  std::unique_ptr<AccountStore> store_;
  SodiumRandom random_;
  qint64 now_ = kT0;
  std::unique_ptr<Sessions> sessions_;
};

TEST_P(AccountsTest, AttemptsAreCountedBeforeTheCheckPerAccountAtAnAddressAndPerAddress) {
  LoginService logins(*store_, *sessions_, [this] { return now_; }, ThrottleRule{}, "stand-in");
  const QString ana = QStringLiteral("ana");
  const QString here = QStringLiteral("192.0.2.1");
  const QString elsewhere = QStringLiteral("198.51.100.2");
  // Five heard at once, none of them concluded yet: the sixth waits.
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(logins.admit(ana, here).waitMs) << i;
  EXPECT_EQ(logins.admit(ana, here).waitMs, 30 * kSecond);
  EXPECT_EQ(CountsOf(ana, here), (LoginCounts{{5, kT0}, {5, kT0}}));
  // Failures from here hold neither ana elsewhere nor another name here.
  const LoginService::Admission fromElsewhere = logins.admit(ana, elsewhere);
  ASSERT_FALSE(fromElsewhere.waitMs);
  EXPECT_TRUE(fromElsewhere.userKnown);
  EXPECT_EQ(fromElsewhere.hashToCheck, "$argon2id$stand-in");
  const LoginService::Admission nobody = logins.admit(QStringLiteral("nobody"), here);
  ASSERT_FALSE(nobody.waitMs);
  EXPECT_FALSE(nobody.userKnown);
  EXPECT_EQ(nobody.hashToCheck, "stand-in");
  // A wrong password adds nothing: it was counted when heard.
  EXPECT_FALSE(logins.conclude(ana, here, true, false));
  EXPECT_EQ(CountsOf(ana, here), (LoginCounts{{5, kT0}, {6, kT0}}));
  // An unknown user never gets a session, even with the stand-in's password.
  EXPECT_FALSE(logins.conclude(QStringLiteral("nobody"), here, false, true));

  // Once the wait is over the right password signs in; the account starts
  // again from zero here, and the address keeps the other guesses.
  now_ = kT0 + 30 * kSecond;
  ASSERT_FALSE(logins.admit(ana, here).waitMs);
  ASSERT_TRUE(logins.conclude(ana, here, true, true));
  EXPECT_EQ(CountsOf(ana, here), (LoginCounts{{}, {6, now_}}));
  EXPECT_EQ(CountsOf(ana, elsewhere), (LoginCounts{{1, kT0}, {1, kT0}}));

  // Twenty heard from one address, whatever the names: the next waits.
  const QString shop = QStringLiteral("203.0.113.5");
  for (int i = 0; i < 20; ++i) ASSERT_FALSE(logins.admit(QStringLiteral("user%1").arg(i), shop).waitMs) << i;
  EXPECT_EQ(logins.admit(QStringLiteral("user20"), shop).waitMs, 30 * kSecond);
  // A day after the last of them they are forgotten, the rows with them.
  now_ += 24 * 60 * kMinute + kMinute;
  EXPECT_FALSE(logins.admit(QStringLiteral("user20"), shop).waitMs);
  EXPECT_EQ(CountsOf(ana, here), LoginCounts{});
  EXPECT_EQ(CountsOf(QStringLiteral("user0"), shop), (LoginCounts{{}, {1, now_}}));
}

// Two desks' connections reserve attempts at the same moment: between
// them exactly as many are heard as one desk alone would hear.
TEST_P(AccountsTest, DesksOnOneDatabaseHearNoMoreAttemptsTogetherThanTheRuleAllows) {
  constexpr int kPerDesk = 30;
  const ThrottleRule rule;
  std::atomic<int> heard = 0;
  const auto desk = [&] {
    QString error;
    const std::unique_ptr<AccountStore> store = OpenAccountStore(*ParseDatabaseUrl(database_.url(), &error), kT0);
    for (int i = 0; i < kPerDesk; ++i)
      store->changeLoginCounts(QStringLiteral("ana"), QStringLiteral("192.0.2.1"), kT0 - rule.forgetAfterMs,
                               [&](const LoginCounts& counts) -> std::optional<LoginCounts> {
                                 const ThrottleAnswer answer = ReserveAttempt(counts, kT0, rule);
                                 if (answer.waitMs > 0) return std::nullopt;
                                 ++heard;
                                 return answer.counts;
                               });
  };
  std::thread first(desk);
  std::thread second(desk);
  first.join();
  second.join();
  EXPECT_EQ(heard, rule.accountAtAddress.freeAttempts);
  EXPECT_EQ(CountsOf(QStringLiteral("ana"), QStringLiteral("192.0.2.1")).accountAtAddress.attempts,
            rule.accountAtAddress.freeAttempts);
}

TEST_P(AccountsTest, TheFirstDeskToAskMakesTheSharedSecretAndEveryDeskGetsThatOne) {
  EXPECT_EQ(store_->sharedSecret(QStringLiteral("login form"), "first", kT0), "first");
  EXPECT_EQ(store_->sharedSecret(QStringLiteral("login form"), "second", kT0), "first");
  QString error;
  const std::unique_ptr<AccountStore> other = OpenAccountStore(*ParseDatabaseUrl(database_.url(), &error), kT0);
  EXPECT_EQ(other->sharedSecret(QStringLiteral("login form"), "third", kT0), "first");
  EXPECT_EQ(other->sharedSecret(QStringLiteral("another"), "own", kT0), "own");
}

TEST_P(AccountsTest, SessionsEndIdleAfterTwelveHoursAndAtTheLatestAfterSevenDays) {
  const Sessions::Started started = sessions_->start(QStringLiteral("ana"));
  EXPECT_EQ(started.id.size(), 43);  // 32 bytes, base64url
  EXPECT_NE(started.id, started.csrfToken);
  // Only the id's SHA-256 is stored.
  EXPECT_FALSE(store_->session(started.id));
  ASSERT_TRUE(store_->session(Sha256Hex(started.id)));

  // Used every 11 hours, it lives until seven days after the login.
  for (now_ = kT0; now_ < kT0 + kSessionLifetimeMs; now_ += 11 * 60 * kMinute) {
    const std::optional<Viewer> viewer = sessions_->viewerOf(WithCookie(started.id));
    ASSERT_TRUE(viewer) << (now_ - kT0) / kMinute;
    EXPECT_EQ(viewer->user, QStringLiteral("ana"));
    EXPECT_EQ(viewer->csrfToken, started.csrfToken);
  }
  now_ = kT0 + kSessionLifetimeMs;
  EXPECT_FALSE(sessions_->viewerOf(WithCookie(started.id)));
  EXPECT_FALSE(store_->session(Sha256Hex(started.id))) << "an expired session is deleted";

  now_ = kT0;
  const Sessions::Started idle = sessions_->start(QStringLiteral("ana"));
  now_ = kT0 + kSessionIdleMs - 1;
  EXPECT_TRUE(sessions_->viewerOf(WithCookie(idle.id)));
  now_ += kSessionIdleMs;
  EXPECT_FALSE(sessions_->viewerOf(WithCookie(idle.id)));
  EXPECT_FALSE(sessions_->viewerOf(WithCookie("")));
}

TEST_P(AccountsTest, RemovingAUserEndsTheirSessionsAndTokensAreKeptAsHashes) {
  const Sessions::Started started = sessions_->start(QStringLiteral("ana"));
  ASSERT_TRUE(sessions_->viewerOf(WithCookie(started.id)));
  EXPECT_TRUE(store_->removeUser(QStringLiteral("ana")));
  EXPECT_FALSE(store_->removeUser(QStringLiteral("ana")));
  EXPECT_FALSE(sessions_->viewerOf(WithCookie(started.id)));
  EXPECT_TRUE(store_->addUser(QStringLiteral("ana"), "x", kT0));
  EXPECT_FALSE(store_->addUser(QStringLiteral("ana"), "y", kT0));

  ApiTokens tokens(*store_, [this] { return now_; });
  const QByteArray token = NewApiToken(random_);
  ASSERT_TRUE(token.startsWith("pdt_"));
  ASSERT_TRUE(store_->addToken(QStringLiteral("monitor"), Sha256Hex(token), kT0));
  EXPECT_FALSE(store_->addToken(QStringLiteral("monitor"), Sha256Hex("pdt_other"), kT0));
  now_ = kT0 + kMinute;
  const std::optional<TokenEntry> checked = tokens.check(token);
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->name, QStringLiteral("monitor"));
  EXPECT_TRUE(checked->scope.seesEveryPrinter()) << "a token without a dealer is an admin's";
  EXPECT_EQ(store_->tokens().at(0).lastUsedMs, kT0 + kMinute);
  EXPECT_FALSE(tokens.check(Sha256Hex(token))) << "the stored hash is no token";
  EXPECT_FALSE(tokens.check(token.chopped(1)));
  EXPECT_TRUE(store_->removeToken(QStringLiteral("monitor")));
  EXPECT_FALSE(tokens.check(token));
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, AccountsTest, ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         KindName);

}  // namespace
}  // namespace pralix::desk::test
