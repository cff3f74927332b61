// People managed in the pages of the real pralix-desk over loopback, on
// SQLite and PostgreSQL: what a dealer's admin may not do is refused with
// 403, changes nothing and is written down; a one-time link sets a password
// once; a disabled person's cookie stops working at once; one's own
// password needs the current one and ends the other sessions; the audit
// log never holds a secret, shows a dealer's admin only its dealer, and
// reads at the command line as JSON.

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include "records/utc_time.h"
#include "support/desk_process.h"
#include "support/fresh_database.h"
#include "support/login_form.h"
#include "support/people_pages.h"

namespace pralix::desk::test {
namespace {

// Also among the secrets that the audit test requires never to appear in the log.
const QByteArray kAnaPassword = kRightPassword;  // the maker's admin, added at the command line

// Newest entry by id. Rows joins a row's columns with '|', so an empty dealer shows as "ana||…".
// With no rows the result is an empty string.
QString LastAuditEntry(const QString& url) {
  const QStringList rows =
      Rows(url, QStringLiteral("SELECT actor, dealer, action, detail FROM audit_log ORDER BY id DESC LIMIT 1"));
  return rows.value(0);
}

// value(0) of an empty result turns into 0.
qint64 AuditCount(const QString& url) { return Rows(url, QStringLiteral("SELECT COUNT(*) FROM audit_log")).value(0).toLongLong(); }

// Each test runs on a new database of the parameter's kind. It holds ana, added as admin at the
// command line, and two dealers, SRV-A and SRV-B. A desk process is started on that database, and
// ana is signed in through its pages.
class PeoplePagesTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT(database_);
    // The users and dealers are written before the desk starts, so the desk begins with them in
    // place.
    ASSERT_TRUE(AddUser(url(), "ana", kAnaPassword));
    ASSERT_TRUE(AddDealer(url(), QStringLiteral("SRV-A"), QStringLiteral("Servis A")));
    ASSERT_TRUE(AddDealer(url(), QStringLiteral("SRV-B"), QStringLiteral("Servis B")));
    desk_ = std::make_unique<DeskServer>(url());
    ASSERT_TRUE(desk_->ok()) << desk_->error().constData();
    // admin_ is the session that Add and most posts in the tests act as.
    admin_ = SignInAs(port(), "ana", kAnaPassword);
    ASSERT_TRUE(admin_.ok());
  }

  void TearDown() override {
    // desk_ stays null when SetUp stopped before starting it. Otherwise the desk must end with
    // exit code 0.
    if (desk_) EXPECT_EQ(desk_->terminate(), 0);
  }

  const QString& url() const { return database_.url(); }
  quint16 port() { return desk_->port(); }

  // The one-time link the admin's /users answer showed for a new person.
  QByteArray Add(const QString& name, const QString& role, const QString& dealer) {
    // Posts as the admin. The tests treat an empty link as a failed add.
    const HttpReply added = PostPage(port(), "/users", admin_,
                                     {{"action", QStringLiteral("add-person")}, {"name", name}, {"role", role}, {"dealer", dealer}});
    EXPECT_EQ(added.status, 200) << added.body.constData();
    return OneTimeLinkIn(added);
  }

  // A person the admin added on /users, their password set through their
  // own link, signed in.
  PageSession AddAndSignIn(const QString& name, const QString& role, const QString& dealer, const QByteArray& password) {
    return AddPersonAndSignIn(port(), admin_, name, role, dealer, password);
  }

  // Built from GetParam, so each instantiation gets its own kind. Declared before desk_, so it is
  // destroyed after desk_.
  FreshDatabase database_{GetParam()};
  std::unique_ptr<DeskServer> desk_;
  PageSession admin_;
};

TEST_P(PeoplePagesTest, WhatADealersAdminMayNotDoIsRefusedChangesNothingAndIsWrittenDown) {
  // pera and mika belong to SRV-A. bob and the token tok-b, added next, belong to SRV-B, outside
  // pera's reach.
  const PageSession pera = AddAndSignIn(QStringLiteral("pera"), QStringLiteral("dealer-admin"), QStringLiteral("SRV-A"),
                                        "pera's password 1");
  const PageSession mika = AddAndSignIn(QStringLiteral("mika"), QStringLiteral("technician"), QStringLiteral("SRV-A"),
                                        "mika's password 1");
  ASSERT_TRUE(pera.ok() && mika.ok());
  ASSERT_FALSE(Add(QStringLiteral("bob"), QStringLiteral("technician"), QStringLiteral("SRV-B")).isEmpty());
  const HttpReply token = PostPage(port(), "/users", admin_,
                                   {{"action", QStringLiteral("add-token")}, {"name", QStringLiteral("tok-b")}, {"dealer", QStringLiteral("SRV-B")}});
  ASSERT_FALSE(ShownSecret(token, "new-token").isEmpty());

  // by is a reference, so the loop below can tell who acted by comparing addresses.
  struct Case {
    const char* what;
    const PageSession& by;
    FormFields form;
    const char* written;  // in the refusal's detail
  } cases[] = {
      {"a dealer's admin makes an admin", pera,
       {{"action", "add-person"}, {"name", "eve"}, {"role", "admin"}, {"dealer", ""}}, "user-added eve (admin, SRV-A)"},
      {"... naming no dealer on purpose", pera,
       {{"action", "add-person"}, {"name", "eve"}, {"role", "admin"}}, "user-added eve (admin, SRV-A)"},
      {"... another dealer's technician", pera,
       {{"action", "add-person"}, {"name", "eve"}, {"role", "technician"}, {"dealer", "SRV-B"}}, "eve (technician, SRV-B)"},
      {"... another dealer's admin", pera,
       {{"action", "add-person"}, {"name", "eve"}, {"role", "dealer-admin"}, {"dealer", "SRV-B"}}, "eve (dealer-admin, SRV-B)"},
      {"... disables another dealer's technician", pera, {{"action", "disable"}, {"name", "bob"}}, "user-disabled bob"},
      {"... resets their password", pera, {{"action", "reset"}, {"name", "bob"}}, "password-reset bob"},
      {"... changes their role", pera, {{"action", "set-role"}, {"name", "bob"}, {"role", "dealer-admin"}}, "role-changed bob"},
      {"... removes them", pera, {{"action", "remove-person"}, {"name", "bob"}}, "user-removed bob"},
      {"... disables the maker's admin", pera, {{"action", "disable"}, {"name", "ana"}}, "user-disabled ana (admin)"},
      {"... makes its own technician an admin", pera, {{"action", "set-role"}, {"name", "mika"}, {"role", "admin"}},
       "role-changed mika (technician, SRV-A): technician -> admin"},
      {"... removes another dealer's token", pera, {{"action", "remove-token"}, {"name", "tok-b"}}, "token-removed tok-b (SRV-B)"},
      {"... makes a token of another dealer", pera, {{"action", "add-token"}, {"name", "t2"}, {"dealer", "SRV-B"}},
       "token-added t2 (SRV-B)"},
      {"... names no one who is there", pera, {{"action", "disable"}, {"name", "nobody"}}, "user-disabled nobody"},
      {"a technician adds a colleague", mika,
       {{"action", "add-person"}, {"name", "eve"}, {"role", "technician"}, {"dealer", "SRV-A"}}, "user-added eve (technician, SRV-A)"},
      {"a technician disables its dealer's admin", mika, {{"action", "disable"}, {"name", "pera"}}, "user-disabled pera"},
  };
  // Each refusal must give 403, leave the people state as it was, and add exactly one entry. That
  // entry must start with the actor, SRV-A and "refused", and carry the expected detail.
  for (const Case& c : cases) {
    const QStringList before = PeopleState(url());
    const qint64 entries = AuditCount(url());
    const HttpReply reply = PostPage(port(), "/users", c.by, c.form);
    EXPECT_EQ(reply.status, 403) << c.what << ": " << reply.body.left(400).constData();
    EXPECT_EQ(PeopleState(url()), before) << c.what;
    EXPECT_EQ(AuditCount(url()), entries + 1) << c.what;
    const QString entry = LastAuditEntry(url());
    // The addresses are compared because Case holds the session by reference.
    const QString actor = &c.by == &pera ? QStringLiteral("pera") : QStringLiteral("mika");
    EXPECT_TRUE(entry.startsWith(actor + QStringLiteral("|SRV-A|refused|"))) << c.what << ": " << entry.toStdString();
    EXPECT_TRUE(entry.contains(QString::fromUtf8(c.written))) << c.what << ": " << entry.toStdString();
  }

  // Reading is refused to a technician as well, and written down.
  for (const QByteArray path : {QByteArray("/users"), QByteArray("/audit")}) {
    const qint64 entries = AuditCount(url());
    EXPECT_EQ(GetPage(port(), path, mika).status, 403) << path.constData();
    EXPECT_EQ(AuditCount(url()), entries + 1) << path.constData();
  }

  // What a dealer's admin may do: its own dealer's technician, whatever
  // dealer the form leaves out; it sees its own dealer's people and tokens only.
  const HttpReply added = PostPage(port(), "/users", pera,
                                   {{"action", QStringLiteral("add-person")}, {"name", QStringLiteral("lena")},
                                    {"role", QStringLiteral("technician")}});
  EXPECT_EQ(added.status, 200);
  EXPECT_FALSE(OneTimeLinkIn(added).isEmpty());
  EXPECT_EQ(Rows(url(), QStringLiteral("SELECT role, dealer FROM users WHERE name = 'lena'")),
            QStringList{QStringLiteral("technician|SRV-A")});
  EXPECT_EQ(PostPage(port(), "/users", pera, {{"action", QStringLiteral("disable")}, {"name", QStringLiteral("mika")}}).status, 200);
  EXPECT_TRUE(LastAuditEntry(url()).startsWith(QStringLiteral("pera|SRV-A|user-disabled|mika")));
  // pera's list must hold SRV-A's people only: no ana, no bob and no SRV-B token. The string
  // value="admin" must not appear at all, so no form offers pera the admin role.
  const QByteArray list = GetPage(port(), "/users", pera).body;
  for (const char* theirs : {"data-name=\"pera\"", "data-name=\"mika\"", "data-name=\"lena\""}) EXPECT_TRUE(list.contains(theirs)) << theirs;
  for (const char* others : {"data-name=\"ana\"", "data-name=\"bob\"", "data-name=\"tok-b\"", "value=\"admin\""})
    EXPECT_FALSE(list.contains(others)) << others;
}

TEST_P(PeoplePagesTest, AnAdminsChangesTakeEffectAtTheNextRequestAndWhatWillNotDoChangesNothing) {
  const PageSession lena = AddAndSignIn(QStringLiteral("lena"), QStringLiteral("technician"), QStringLiteral("SRV-A"),
                                        "lena's password 1");
  ASSERT_TRUE(lena.ok());
  // lena is a technician, so /users is refused. After the role change below, the same cookie gets
  // 200.
  EXPECT_EQ(GetPage(port(), "/users", lena).status, 403);
  // Posts as the admin and returns only the status.
  const auto post = [&](const FormFields& form) { return PostPage(port(), "/users", admin_, form).status; };

  // Forms that will not do: each answers so and changes nothing.
  struct Case {
    const char* what;
    FormFields form;
    int status;
  } refused[] = {
      {"a name that is taken", {{"action", "add-person"}, {"name", "lena"}, {"role", "technician"}, {"dealer", "SRV-A"}}, 409},
      {"a name with markup", {{"action", "add-person"}, {"name", "<b>x</b>"}, {"role", "admin"}}, 400},
      {"a name with a line break", {{"action", "add-person"}, {"name", "ana\nroot"}, {"role", "admin"}}, 400},
      {"a dealer's role without a dealer", {{"action", "add-person"}, {"name", "eve"}, {"role", "technician"}}, 400},
      {"an admin with a dealer", {{"action", "add-person"}, {"name", "eve"}, {"role", "admin"}, {"dealer", "SRV-A"}}, 400},
      {"a dealer that is not there", {{"action", "add-person"}, {"name", "eve"}, {"role", "technician"}, {"dealer", "SRV-Z"}}, 400},
      {"a role that is not there", {{"action", "add-person"}, {"name", "eve"}, {"role", "root"}}, 400},
      {"a dealer's person made an admin", {{"action", "set-role"}, {"name", "lena"}, {"role", "admin"}}, 400},
      {"no such person", {{"action", "remove-person"}, {"name", "nobody"}}, 404},
      {"no such token", {{"action", "remove-token"}, {"name", "nothing"}}, 404},
      {"no such action", {{"action", "promote"}, {"name", "lena"}}, 400},
  };
  // Each bad form gives its 4xx and changes no person. It also writes no entry, because only
  // refusals by role go to the log.
  for (const Case& c : refused) {
    const QStringList before = PeopleState(url());
    const qint64 entries = AuditCount(url());
    EXPECT_EQ(post(c.form), c.status) << c.what;
    EXPECT_EQ(PeopleState(url()), before) << c.what;
    EXPECT_EQ(AuditCount(url()), entries) << c.what << ": nothing was done, nothing refused by role";
  }
  const HttpReply markup = PostPage(port(), "/users", admin_,
                                    {{"action", QStringLiteral("add-person")}, {"name", QStringLiteral("<b>x</b>")}, {"role", QStringLiteral("admin")}});
  // The name is refused, and the answer does not echo it raw either.
  EXPECT_FALSE(markup.body.contains("<b>x</b>"));

  // A role: the next request of her session already has it.
  EXPECT_EQ(post({{"action", QStringLiteral("set-role")}, {"name", QStringLiteral("lena")}, {"role", QStringLiteral("dealer-admin")}}), 200);
  // The entry's dealer is the target's, SRV-A, even though ana herself has no dealer (compare
  // "ana||sign-in" in the audit test).
  EXPECT_TRUE(LastAuditEntry(url()).startsWith(
      QStringLiteral("ana|SRV-A|role-changed|lena (technician, SRV-A): technician -> dealer-admin")));
  EXPECT_EQ(GetPage(port(), "/users", lena).status, 200);

  // A token works until it is removed.
  const HttpReply made = PostPage(port(), "/users", admin_,
                                  {{"action", QStringLiteral("add-token")}, {"name", QStringLiteral("erp-a")}, {"dealer", QStringLiteral("SRV-A")}});
  const QByteArray token = ShownSecret(made, "new-token");
  // A new API token starts with "pdt_" and is shown once in the answer.
  ASSERT_TRUE(token.startsWith("pdt_")) << made.body.constData();
  // The API is reached with the token as a Bearer header and no cookie.
  const auto api = [&] { return Exchange(port(), BuildRequest("GET", "/api/printers", {{"Authorization", "Bearer " + token}}, "")).status; };
  EXPECT_EQ(api(), 200);
  EXPECT_EQ(post({{"action", QStringLiteral("remove-token")}, {"name", QStringLiteral("erp-a")}}), 200);
  EXPECT_TRUE(LastAuditEntry(url()).startsWith(QStringLiteral("ana|SRV-A|token-removed|erp-a (SRV-A)")));
  EXPECT_EQ(api(), 401);

  // Removed: her session and her sign-in end; her name is free again.
  EXPECT_EQ(post({{"action", QStringLiteral("remove-person")}, {"name", QStringLiteral("lena")}}), 200);
  EXPECT_TRUE(LastAuditEntry(url()).startsWith(QStringLiteral("ana|SRV-A|user-removed|lena (dealer-admin, SRV-A)")));
  // The old session is redirected, 303, instead of being served, and a sign-in with the old
  // password gets 403.
  EXPECT_EQ(GetPage(port(), "/", lena).status, 303);
  EXPECT_EQ(LogInOnce(port(), "lena", "lena's password 1").status, 403);
  // Removing lena frees her name, here for a person of the other dealer.
  EXPECT_FALSE(Add(QStringLiteral("lena"), QStringLiteral("technician"), QStringLiteral("SRV-B")).isEmpty());
}

TEST_P(PeoplePagesTest, AOneTimeLinkSetsThePasswordOnceAndIsKeptOnlyAsItsHash) {
  const QByteArray link = Add(QStringLiteral("mila"), QStringLiteral("technician"), QStringLiteral("SRV-A"));
  ASSERT_TRUE(link.startsWith("/welcome/")) << link.constData();
  // mid(9) strips "/welcome/", which is 9 characters, and leaves the token itself.
  const QByteArray token = link.mid(9);
  const QString hash = QString::fromLatin1(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
  // The database holds exactly one link row, and it holds the token's SHA-256 in hex, never the
  // token.
  EXPECT_EQ(Rows(url(), QStringLiteral("SELECT token_hash FROM one_time_links")), QStringList{hash});
  EXPECT_FALSE(PeopleState(url()).join(QLatin1Char('\n')).contains(QString::fromLatin1(token)));
  // Nobody typed a password for her: none signs her in yet.
  EXPECT_EQ(LogInOnce(port(), "mila", kAnaPassword).status, 403);

  const HttpReply form = Exchange(port(), BuildRequest("GET", link, {}, ""));
  EXPECT_EQ(form.status, 200);
  EXPECT_TRUE(form.body.contains("mila"));
  EXPECT_EQ(UseLink(port(), link, "short").status, 400) << "a password the rules refuse leaves the link usable";
  EXPECT_EQ(UseLink(port(), link, "mila's first choice").status, 200);
  EXPECT_EQ(LogInOnce(port(), "mila", "mila's first choice").status, 303);
  EXPECT_TRUE(LastAuditEntry(url()).contains(QStringLiteral("|sign-in|")));

  // Used once: neither a second password nor a look at the form.
  EXPECT_EQ(UseLink(port(), link, "someone else's pick").status, 410);
  // The refusal is logged with mila as the actor, although nobody was signed in.
  EXPECT_TRUE(LastAuditEntry(url()).startsWith(QStringLiteral("mila|SRV-A|refused|password-set: link already used")));
  EXPECT_EQ(Exchange(port(), BuildRequest("GET", link, {}, "")).status, 410);
  // The second try set nothing: its password is refused and the first one still works.
  EXPECT_EQ(LogInOnce(port(), "mila", "someone else's pick").status, 403);
  EXPECT_EQ(LogInOnce(port(), "mila", "mila's first choice").status, 303);
  // A long unknown token, a short one and none at all each answer 404, which differs from the 410
  // of a link already used.
  for (const QByteArray unknown : {QByteArray("/welcome/") + QByteArray(43, 'A'), QByteArray("/welcome/x"), QByteArray("/welcome/")})
    EXPECT_EQ(Exchange(port(), BuildRequest("GET", unknown, {}, "")).status, 404) << unknown.constData();

  // A reset: her sessions and her password end, a new link sets another.
  const PageSession mila = SignInAs(port(), "mila", "mila's first choice");
  ASSERT_TRUE(mila.ok());
  // A reset answers with a new link, different from the first. It ends mila's session and makes
  // her old password stop working.
  const HttpReply reset = PostPage(port(), "/users", admin_, {{"action", QStringLiteral("reset")}, {"name", QStringLiteral("mila")}});
  EXPECT_EQ(reset.status, 200);
  const QByteArray second = OneTimeLinkIn(reset);
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(second, link);
  EXPECT_EQ(GetPage(port(), "/", mila).status, 303);
  EXPECT_EQ(LogInOnce(port(), "mila", "mila's first choice").status, 403);
  EXPECT_EQ(UseLink(port(), second, "mila's second choice").status, 200);
  EXPECT_EQ(LogInOnce(port(), "mila", "mila's second choice").status, 303);
}

TEST_P(PeoplePagesTest, ADisabledPersonsOldCookieIsRefusedAtOnceAndStaysRefused) {
  const PageSession mila = AddAndSignIn(QStringLiteral("mila"), QStringLiteral("technician"), QStringLiteral("SRV-A"),
                                        "mila's password 1");
  ASSERT_TRUE(mila.ok());
  EXPECT_EQ(GetPage(port(), "/", mila).status, 200);
  EXPECT_EQ(PostPage(port(), "/users", admin_, {{"action", QStringLiteral("disable")}, {"name", QStringLiteral("mila")}}).status, 200);
  // Disabling deletes mila's session rows at once. Rows returns text, hence the "0".
  EXPECT_EQ(Rows(url(), QStringLiteral("SELECT COUNT(*) FROM sessions WHERE user_id = (SELECT id FROM users WHERE name = 'mila')")),
            QStringList{QStringLiteral("0")});
  EXPECT_EQ(GetPage(port(), "/", mila).status, 303);
  // The CSV export also sends the ended session back with 303.
  EXPECT_EQ(GetPage(port(), "/printers.csv", mila).status, 303);
  // A POST on the ended session is refused with 403 instead of being redirected.
  EXPECT_EQ(PostPage(port(), "/account", mila, {{"action", QStringLiteral("change-password")}}).status, 403);
  EXPECT_EQ(LogInOnce(port(), "mila", "mila's password 1").status, 403) << "a disabled person does not sign in";

  EXPECT_EQ(PostPage(port(), "/users", admin_, {{"action", QStringLiteral("enable")}, {"name", QStringLiteral("mila")}}).status, 200);
  EXPECT_EQ(GetPage(port(), "/", mila).status, 303) << "enabling again does not bring an ended session back";
  EXPECT_EQ(LogInOnce(port(), "mila", "mila's password 1").status, 303);
  // 409: the admin's own row is left enabled.
  EXPECT_EQ(PostPage(port(), "/users", admin_, {{"action", QStringLiteral("disable")}, {"name", QStringLiteral("ana")}}).status, 409)
      << "the page does not disable the one using it";
}

TEST_P(PeoplePagesTest, OnesOwnPasswordNeedsTheCurrentOneAndEndsEveryOtherSession) {
  const PageSession first = AddAndSignIn(QStringLiteral("mila"), QStringLiteral("technician"), QStringLiteral("SRV-A"),
                                         "mila's password 1");
  // Two sessions of the same person: first changes the password, and second must end because of
  // it.
  const PageSession second = SignInAs(port(), "mila", "mila's password 1");
  ASSERT_TRUE(first.ok() && second.ok());
  // Every change is posted on the first session.
  const auto change = [&](const QString& current, const QString& password, const QString& again) {
    return PostPage(port(), "/account", first,
                    {{"action", QStringLiteral("change-password")}, {"current", current}, {"password", password}, {"again", again}});
  };
  const QStringList before = PeopleState(url());
  // A wrong current password gives 403 and a password-change-failed entry.
  EXPECT_EQ(change(QStringLiteral("not my password"), QStringLiteral("mila's password 2"), QStringLiteral("mila's password 2")).status, 403);
  EXPECT_TRUE(LastAuditEntry(url()).startsWith(QStringLiteral("mila|SRV-A|password-change-failed|")));
  // Mismatched new passwords give 400, and so does a password too short for the rules. None of
  // these failures changes the state or ends the second session.
  EXPECT_EQ(change(QStringLiteral("mila's password 1"), QStringLiteral("mila's password 2"), QStringLiteral("mila's password 3")).status, 400);
  EXPECT_EQ(change(QStringLiteral("mila's password 1"), QStringLiteral("short"), QStringLiteral("short")).status, 400);
  EXPECT_EQ(PeopleState(url()), before);
  EXPECT_EQ(GetPage(port(), "/", second).status, 200);

  // On success the other session ends, 303, and the session that made the change stays valid.
  EXPECT_EQ(change(QStringLiteral("mila's password 1"), QStringLiteral("mila's password 2"), QStringLiteral("mila's password 2")).status, 200);
  EXPECT_TRUE(LastAuditEntry(url()).startsWith(QStringLiteral("mila|SRV-A|password-changed|")));
  EXPECT_EQ(GetPage(port(), "/", second).status, 303);
  EXPECT_EQ(GetPage(port(), "/", first).status, 200);
  EXPECT_EQ(LogInOnce(port(), "mila", "mila's password 1").status, 403);
  EXPECT_EQ(LogInOnce(port(), "mila", "mila's password 2").status, 303);
}

TEST_P(PeoplePagesTest, TheAuditLogHoldsWhatWasDoneAndNoSecret) {
  // The set collects every secret the test produces: passwords, cookies, csrf tokens, link tokens
  // and an API token.
  std::set<QByteArray> secrets{kAnaPassword, admin_.cookie, admin_.csrf};
  // A password typed into the name field, and a wrong password.
  EXPECT_EQ(LogInOnce(port(), kAnaPassword, kAnaPassword).status, 403);
  EXPECT_EQ(LogInOnce(port(), "ana", "wrong password 1").status, 403);
  secrets.insert("wrong password 1");
  const QByteArray link = Add(QStringLiteral("mila"), QStringLiteral("technician"), QStringLiteral("SRV-A"));
  secrets.insert(link.mid(9));
  secrets.insert("mila's password 1");
  ASSERT_EQ(UseLink(port(), link, "mila's password 1").status, 200);
  const PageSession mila = SignInAs(port(), "mila", "mila's password 1");
  ASSERT_TRUE(mila.ok());
  secrets.insert(mila.cookie);
  secrets.insert(mila.csrf);
  secrets.insert("mila's password 2");
  ASSERT_EQ(PostPage(port(), "/account", mila,
                     {{"action", QStringLiteral("change-password")}, {"current", QStringLiteral("mila's password 1")},
                      {"password", QStringLiteral("mila's password 2")}, {"again", QStringLiteral("mila's password 2")}})
                .status,
            200);
  const HttpReply reset = PostPage(port(), "/users", admin_, {{"action", QStringLiteral("reset")}, {"name", QStringLiteral("mila")}});
  // Each link's token is the part after "/welcome/".
  secrets.insert(OneTimeLinkIn(reset).mid(9));
  const HttpReply token = PostPage(port(), "/users", admin_,
                                   {{"action", QStringLiteral("add-token")}, {"name", QStringLiteral("erp")}, {"dealer", QString()}});
  secrets.insert(ShownSecret(token, "new-token"));
  // The export logs its query string, which is the csv-export entry expected below.
  EXPECT_EQ(GetPage(port(), "/printers.csv?q=AG&finding=free_z_low", admin_).status, 200);
  EXPECT_EQ(PostPage(port(), "/logout", admin_, {}).status, 303);
  // Guesses at one name until the slow-down holds them.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(LogInOnce(port(), "bob", "wrong password 1").status, 403) << i;
  EXPECT_EQ(LogInOnce(port(), "bob", "wrong password 1").status, 429);

  const QStringList log = Rows(url(), QStringLiteral("SELECT actor, dealer, action, address, detail FROM audit_log ORDER BY id"));
  const QString text = log.join(QLatin1Char('\n'));
  for (const QByteArray& secret : secrets) {
    // An empty or very short secret would make the substring test meaningless. An empty one would
    // always be "contained".
    ASSERT_GE(secret.size(), 8);
    EXPECT_FALSE(text.contains(QString::fromUtf8(secret))) << secret.constData() << " in\n" << text.toStdString();
    // The hex SHA-256 of each secret must be absent too, since link tokens are stored that way.
    const QByteArray hash = QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex();
    EXPECT_FALSE(text.contains(QString::fromLatin1(hash))) << "the hash of " << secret.constData();
  }
  // Rows give actor|dealer|action|address|detail. An admin has an empty dealer, and a sign-in has
  // an empty detail.
  for (const char* expected :
       {"|sign-in-failed|127.0.0.1|(not a name, 18 characters)", "ana||sign-in-failed|127.0.0.1|ana", "ana||sign-in|127.0.0.1|",
        "ana|SRV-A|user-added|127.0.0.1|mila (technician, SRV-A)", "mila|SRV-A|password-set|127.0.0.1|mila",
        "mila|SRV-A|sign-in|127.0.0.1|", "mila|SRV-A|password-changed|127.0.0.1|mila",
        "ana|SRV-A|password-reset|127.0.0.1|mila (technician, SRV-A)", "ana||token-added|127.0.0.1|erp (admin's)",
        "ana||csv-export|127.0.0.1|q=AG&finding=free_z_low", "ana||sign-out|127.0.0.1|",
        "bob||sign-in-failed|127.0.0.1|bob", "bob||sign-in-throttled|127.0.0.1|bob"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " not in\n" << text.toStdString();
}

TEST_P(PeoplePagesTest, TheAuditPageShowsADealersAdminItsOwnDealerNewestFirstInBoundedPages) {
  const PageSession pera = AddAndSignIn(QStringLiteral("pera"), QStringLiteral("dealer-admin"), QStringLiteral("SRV-A"),
                                        "pera's password 1");
  ASSERT_TRUE(pera.ok());
  ASSERT_FALSE(Add(QStringLiteral("lena"), QStringLiteral("technician"), QStringLiteral("SRV-A")).isEmpty());
  // Enough of SRV-A's entries for two pages, then one of SRV-B's, the newest.
  for (int i = 0; i < 28; ++i)
    for (const char* action : {"disable", "enable"})
      ASSERT_EQ(PostPage(port(), "/users", pera, {{"action", QString::fromLatin1(action)}, {"name", QStringLiteral("lena")}}).status, 200);
  // bob's add is SRV-B's and the newest entry of all, so it must not show up on pera's pages.
  ASSERT_FALSE(Add(QStringLiteral("bob"), QStringLiteral("technician"), QStringLiteral("SRV-B")).isEmpty());
  // Same order as the page, newest first, with id breaking ties between equal times.
  const QStringList own = Rows(url(), QStringLiteral("SELECT id FROM audit_log WHERE dealer = 'SRV-A' ORDER BY at DESC, id DESC"));
  ASSERT_GT(own.size(), 50);

  // The groups capture actor, dealer and action.
  const QRegularExpression row(QStringLiteral("<tr><td class=\"at\">[^<]*</td><td class=\"actor\">([^<]*)</td><td class=\"dealer mono\">([^<]*)</td>"
                                              "<td class=\"action\">([^<]*)</td>"));
  QStringList shown;
  QByteArray target = "/audit";
  // The loop follows the "older" link page by page. It stops after 5 pages or when no link is
  // found, in which case captured gives an empty target.
  for (int page = 0; page < 5 && !target.isEmpty(); ++page) {
    const HttpReply reply = GetPage(port(), target, pera);
    ASSERT_EQ(reply.status, 200);
    const QString html = QString::fromUtf8(reply.body);
    int rows = 0;
    for (auto match = row.globalMatch(html); match.hasNext(); ++rows) {
      const QRegularExpressionMatch m = match.next();
      EXPECT_EQ(m.captured(2), QStringLiteral("SRV-A")) << m.captured(0).toStdString();
      shown += m.captured(1) + QLatin1Char('|') + m.captured(3);
    }
    EXPECT_LE(rows, 50);
    target = QRegularExpression(QStringLiteral("id=\"older\" href=\"([^\"]+)\"")).match(html).captured(1).toUtf8();
  }
  EXPECT_EQ(shown.size(), own.size()) << "every entry of the dealer once, over the pages";
  // pera's newest entry is her last enable. bob's newer SRV-B entry is hidden from her.
  EXPECT_EQ(shown.first(), QStringLiteral("pera|user-enabled")) << "the newest first";
  // The admin reads every dealer's, the newest first.
  const QRegularExpressionMatch newest = row.match(QString::fromUtf8(GetPage(port(), "/audit", admin_).body));
  EXPECT_EQ(newest.captured(1) + QLatin1Char('|') + newest.captured(2) + QLatin1Char('|') + newest.captured(3),
            QStringLiteral("ana|SRV-B|user-added"));
}

TEST_P(PeoplePagesTest, TheAuditCommandListsTheLogAsJsonObjectsFromADay) {
  ASSERT_FALSE(Add(QStringLiteral("mila"), QStringLiteral("technician"), QStringLiteral("SRV-A")).isEmpty());
  // The tried name is 3 + 3 + 4 + 1 + 4 = 15 characters. Markup and a line break make it no name,
  // so it is logged as "(not a name, 15 characters)".
  EXPECT_EQ(LogInOnce(port(), "<b>eve</b>\nline", "wrong password 1").status, 403);
  // --since takes a UTC day. Every entry, the command line's from setup included, dates from
  // today.
  const QString today = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd"));
  const DeskRun json = RunDesk({QStringLiteral("audit"), QStringLiteral("--json"), QStringLiteral("--since"), today,
                                QStringLiteral("--database"), url()});
  ASSERT_EQ(json.exitCode, 0) << json.err.constData();
  QJsonParseError error;
  const QJsonArray entries = QJsonDocument::fromJson(json.out, &error).array();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.constData();
  // The JSON has one object per row of audit_log, so nothing is left out.
  ASSERT_EQ(entries.size(), AuditCount(url()));
  std::multiset<std::string> seen;
  for (const QJsonValue& value : entries) {
    const QJsonObject entry = value.toObject();
    // QJsonObject keeps its keys sorted, so the six names are listed alphabetically and no other
    // key may appear.
    EXPECT_EQ(entry.keys(), (QStringList{QStringLiteral("action"), QStringLiteral("actor"), QStringLiteral("address"),
                                         QStringLiteral("at"), QStringLiteral("dealer"), QStringLiteral("detail")}));
    EXPECT_TRUE(ParseRfc3339(entry.value(QStringLiteral("at")).toString().toLatin1())) << entry.value(QStringLiteral("at")).toString().toStdString();
    const auto text = [&](const char* key) {
      const QJsonValue field = entry.value(QLatin1String(key));
      // A JSON null is rendered as "null", so an absent dealer differs from an empty string.
      return field.isNull() ? std::string("null") : field.toString().toStdString();
    };
    seen.insert(text("actor") + '|' + text("dealer") + '|' + text("action") + '|' + text("address") + '|' + text("detail"));
  }
  // What the test did here, among what the command line wrote when it set the desk up.
  for (const char* done : {"ana|null|sign-in|127.0.0.1|", "ana|SRV-A|user-added|127.0.0.1|mila (technician, SRV-A)",
                           "(not a name, 15 characters)|null|sign-in-failed|127.0.0.1|(not a name, 15 characters)"})
    EXPECT_EQ(seen.count(done), 1u) << done;

  // One line an entry, whatever the name tried held; nothing from a later day.
  const DeskRun lines = RunDesk({QStringLiteral("audit"), QStringLiteral("--database"), url()});
  ASSERT_EQ(lines.exitCode, 0) << lines.err.constData();
  EXPECT_EQ(lines.out.count('\n'), entries.size());
  // The --since=value form is also accepted. A day still to come gives an empty array and exit
  // code 0.
  const DeskRun later = RunDesk({QStringLiteral("audit"), QStringLiteral("--json"), QStringLiteral("--since=2999-01-01"),
                                 QStringLiteral("--database"), url()});
  EXPECT_EQ(later.exitCode, 0);
  EXPECT_EQ(QJsonDocument::fromJson(later.out).array().size(), 0) << later.out.constData();
  // February 30 is not a date, and the command exits with 2.
  EXPECT_EQ(RunDesk({QStringLiteral("audit"), QStringLiteral("--since"), QStringLiteral("2026-02-30"), QStringLiteral("--database"), url()})
                .exitCode,
            2);
}

// Every test in PeoplePagesTest runs once on SQLite and once on PostgreSQL, named by KindName.
INSTANTIATE_TEST_SUITE_P(BothDatabases, PeoplePagesTest, ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         KindName);

}  // namespace
}  // namespace pralix::desk::test
