// /dealers of the real pralix-desk over loopback, on SQLite and PostgreSQL:
// each action an admin takes there does what the command line does and
// leaves the command line's audit entry under the admin's name and
// address; an assignment list or file is taken whole or not at all,
// naming its bad line; a dealer's admin or a technician is refused with
// 403 whatever they post, nothing changes and the refusal is written; a
// form without the session's csrf token changes nothing, urlencoded or
// multipart.

#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

#include "support/desk_process.h"
#include "support/desk_session.h"
#include "support/fresh_database.h"
#include "support/login_form.h"
#include "support/people_pages.h"

namespace pralix::desk::test {
namespace {

// Reads the newest audit row as one string of its five columns joined by |, the form
// PageStep::audited uses; an empty log gives an empty string.
QString LastAuditEntry(const QString& url) {
  return Rows(url, QStringLiteral("SELECT actor, dealer, action, address, detail FROM audit_log ORDER BY id DESC LIMIT 1"))
      .value(0);
}

// Counting rows rather than reading the newest one shows that a request wrote exactly one entry,
// or none.
qint64 AuditCount(const QString& url) { return Rows(url, QStringLiteral("SELECT COUNT(*) FROM audit_log")).value(0).toLongLong(); }

// Everything a dealer action may change, in a fixed order.
QStringList DealerState(const QString& url) {
  // Each table becomes one string of its rows joined by "; ", so comparing two results finds any
  // added, moved or removed dealer, assignment or rule.
  QStringList state;
  for (const char* statement : {"SELECT code, name FROM dealers ORDER BY code",
                                "SELECT ibfm, dealer, source FROM printer_dealers ORDER BY ibfm",
                                "SELECT id, dealer, ibfm_prefix, pib FROM dealer_rules ORDER BY id"})
    state += Rows(url, QString::fromLatin1(statement)).join(QStringLiteral("; "));
  return state;
}

// Each test starts with ana, the two dealers SRV-A and SRV-B, a running desk on the test's
// database, and ana signed in as admin_.
class DealersPageTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT(database_);
    ASSERT_TRUE(AddUser(url(), "ana"));
    ASSERT_TRUE(AddDealer(url(), QStringLiteral("SRV-A"), QStringLiteral("Servis A")));
    ASSERT_TRUE(AddDealer(url(), QStringLiteral("SRV-B"), QStringLiteral("Servis B")));
    // The desk is started after the rows above are written, on the same database.
    desk_ = std::make_unique<DeskServer>(url());
    ASSERT_TRUE(desk_->ok()) << desk_->error().constData();
    admin_ = SignInAs(port(), "ana", kRightPassword);
    ASSERT_TRUE(admin_.ok());
  }

  void TearDown() override {
    // desk_ is null when SetUp stopped before starting it; a desk that ends with a nonzero code
    // fails the test.
    if (desk_) EXPECT_EQ(desk_->terminate(), 0);
  }

  const QString& url() const { return database_.url(); }
  quint16 port() { return desk_->port(); }

  FreshDatabase database_{GetParam()};
  std::unique_ptr<DeskServer> desk_;
  PageSession admin_;
};

// One post to /dealers by ana and what must follow from it.
struct PageStep {
  const char* what;
  FormFields form;           // "{rule}" in a value: the id of the newest rule
  QByteArray file;           // posted as the assign form's file when not empty
  int status;
  const char* shown;         // in the answer's notice or error
  const char* audited;       // the newest entry after the step: "actor|dealer|action|address|detail"; "" none
};

TEST_P(DealersPageTest, EachActionDoesWhatTheCommandLineDoesAndLeavesItsAuditEntry) {
  // The steps build on one another. ACME gets AG1 and AG2, then the two-dealer file moves AG1 to
  // SRV-A and gives AG3 to SRV-B. Unassigning AG2 leaves ACME empty. So removing SRV-A fails with
  // 1 printer and the AG7 rule, while removing ACME later succeeds.
  const PageStep steps[] = {
      {"a dealer whose name holds markup", {{"action", "add-dealer"}, {"code", "ACME"}, {"name", "Acme <b>&</b>"}}, {}, 200,
       "added dealer ACME", "ana|ACME|dealer-added|127.0.0.1|Acme <b>&</b>"},
      {"the same code again", {{"action", "add-dealer"}, {"code", "ACME"}, {"name", "Other"}}, {}, 409,
       "a dealer ACME exists already", ""},
      {"a code in lower case", {{"action", "add-dealer"}, {"code", "beta"}, {"name", "Beta"}}, {}, 400,
       "&quot;beta&quot; is not a dealer code", ""},
      {"a name with a line break", {{"action", "add-dealer"}, {"code", "BETA"}, {"name", "Beta\nservis"}}, {}, 400,
       "line break", ""},
      {"two printers typed, CRLF and an empty line", {{"action", "assign"}, {"dealer", "ACME"}, {"ibfms", "AG1\r\nAG2\r\n\r\n"}},
       {}, 200, "assigned 2 printers to ACME", "ana|ACME|printers-assigned|127.0.0.1|2 printers"},
      {"a bad IBFM typed on line 3", {{"action", "assign"}, {"dealer", "ACME"}, {"ibfms", "AG3\n\nAG-4\n"}}, {}, 400,
       "line 3: &quot;AG-4&quot; is not an IBFM: 1 to 32 letters and digits; nothing assigned", ""},
      {"typed for an unknown dealer", {{"action", "assign"}, {"dealer", "NOPE"}, {"ibfms", "AG3"}}, {}, 400,
       "line 1: no dealer NOPE; nothing assigned", ""},
      {"a file whose third line names an unknown dealer", {{"action", "assign"}, {"dealer", "ACME"}},
       "\xEF\xBB\xBFibfm;dealer\r\nAG3;SRV-B\r\nAG5;NOPE\r\n", 400, "line 3: no dealer NOPE; nothing assigned", ""},
      {"a file with one IBFM named with two dealers", {{"action", "assign"}}, "AG3;SRV-B\nAG6;SRV-A\nAG3;ACME\n", 400,
       "line 3: AG3 is named with ACME here and with SRV-B on line 1; nothing assigned", ""},
      {"a file with a line of one field", {{"action", "assign"}}, "AG3;SRV-B\nAG6\n", 400,
       "line 2 has 1 field; IBFM;DEALER expected; nothing assigned", ""},
      {"a file of printers for two dealers", {{"action", "assign"}, {"dealer", "ACME"}}, "ibfm;dealer\nAG3;SRV-B\nAG1;SRV-A\n",
       200, "assigned 2 printers to 2 dealers", "ana|SRV-"},  // one entry each, checked at the end
      {"printers typed and a file", {{"action", "assign"}, {"dealer", "ACME"}, {"ibfms", "AG7"}}, "AG8;ACME\n", 400,
       "not both; nothing assigned", ""},
      {"nothing typed", {{"action", "assign"}, {"dealer", "ACME"}, {"ibfms", "\r\n"}}, {}, 400, "no printer named", ""},
      {"one printer with a dealer and one without", {{"action", "unassign"}, {"ibfms", "AG2\nAG9"}}, {}, 200,
       "unassigned 1 printer; 1 had no dealer", "ana|ACME|printers-unassigned|127.0.0.1|1 printer"},
      {"a prefix rule", {{"action", "add-rule"}, {"dealer", "SRV-A"}, {"kind", "ibfm-prefix"}, {"key", "AG7"}}, {}, 200,
       "added rule", "ana|SRV-A|rule-added|127.0.0.1|ibfm-prefix AG7"},
      {"the same prefix again", {{"action", "add-rule"}, {"dealer", "SRV-B"}, {"kind", "ibfm-prefix"}, {"key", "AG7"}}, {}, 409,
       "is for ibfm-prefix AG7 already; no rule added", ""},
      {"a PIB with a space", {{"action", "add-rule"}, {"dealer", "SRV-A"}, {"kind", "pib"}, {"key", "12 3"}}, {}, 400,
       "is not a PIB", ""},
      {"a rule of an unknown dealer", {{"action", "add-rule"}, {"dealer", "NOPE"}, {"kind", "pib"}, {"key", "123"}}, {}, 400,
       "no dealer NOPE; no rule added", ""},
      {"a dealer that has printers and a rule", {{"action", "remove-dealer"}, {"code", "SRV-A"}}, {}, 409,
       "dealer SRV-A still has 1 printer, 0 users, 0 tokens and 1 rule; nothing removed", ""},
      {"the rule", {{"action", "remove-rule"}, {"id", "{rule}"}}, {}, 200, "removed rule", "ana|SRV-A|rule-removed|127.0.0.1|rule "},
      {"a rule that is not there", {{"action", "remove-rule"}, {"id", "999"}}, {}, 404, "no rule 999", ""},
      {"a dealer with nothing left", {{"action", "remove-dealer"}, {"code", "ACME"}}, {}, 200, "removed dealer ACME",
       "ana|ACME|dealer-removed|127.0.0.1|ACME"},
      {"a dealer that is not there", {{"action", "remove-dealer"}, {"code", "ACME"}}, {}, 400, "no dealer ACME", ""},
  };
  // Each step is judged against the state and newest audit entry read just before it.
  for (const PageStep& step : steps) {
    const QStringList before = DealerState(url());
    const QString newestBefore = LastAuditEntry(url());
    // A copy, so the const table keeps its placeholder; only the remove-rule step uses {rule}, and
    // it then takes the id of the AG7 prefix rule added earlier, the newest in dealer_rules.
    FormFields form = step.form;
    for (auto& [name, value] : form)
      if (value == QLatin1String("{rule}"))
        value = Rows(url(), QStringLiteral("SELECT MAX(id) FROM dealer_rules")).value(0);
    // Steps with a file post it as the field "file" named dealers.csv along with the form's other
    // fields, so "printers typed and a file" sends both.
    const HttpReply reply = step.file.isEmpty() ? PostPage(port(), "/dealers", admin_, form)
                                                : PostFilePage(port(), "/dealers", admin_, form, {"file", "dealers.csv", step.file});
    EXPECT_EQ(reply.status, step.status) << step.what << ": " << reply.body.left(600).constData();
    EXPECT_TRUE(reply.body.contains(step.shown)) << step.what << ": " << reply.body.left(3000).constData();
    // Errors and successes alike answer with the dealers page.
    EXPECT_TRUE(reply.body.contains("id=\"dealers\"")) << step.what << ": the page is shown again";
    // An empty audited means the step must leave both state and log as they were. Otherwise the
    // newest entry is matched only as a prefix, so "ana|SRV-" covers the file step, whose two
    // entries are checked at the end.
    if (*step.audited) {
      EXPECT_NE(DealerState(url()), before) << step.what;
      EXPECT_TRUE(LastAuditEntry(url()).startsWith(QString::fromUtf8(step.audited)))
          << step.what << ": " << LastAuditEntry(url()).toStdString();
    } else {
      EXPECT_EQ(DealerState(url()), before) << step.what;
      EXPECT_EQ(LastAuditEntry(url()), newestBefore) << step.what;
    }
  }
  // The page shows markup in a name as text, and what is left as the
  // command line lists it.
  const HttpReply page = GetPage(port(), "/dealers", admin_);
  EXPECT_EQ(page.status, 200);
  // The unescaped markup from ACME's name appears nowhere on the page.
  EXPECT_FALSE(page.body.contains("<b>&</b>"));
  // The command line, on the same database, sees what the page left: only the two dealers from
  // SetUp, each with one printer.
  const DeskRun listed = RunDesk({QStringLiteral("dealer"), QStringLiteral("list"), QStringLiteral("--database"), url()});
  EXPECT_EQ(listed.out, QByteArray("SRV-A  printers 1  users 0  Servis A\nSRV-B  printers 1  users 0  Servis B\n"));
  // The assignments row: AG1 moved from ACME to SRV-A by the file, AG2 unassigned, AG3 given to
  // SRV-B.
  EXPECT_EQ(DealerState(url()).value(1), QStringLiteral("AG1|SRV-A|assigned; AG3|SRV-B|assigned"));
  // Both entries of the two-dealer file, each with its dealer's count.
  EXPECT_EQ(Rows(url(), QStringLiteral("SELECT dealer, detail FROM audit_log WHERE action = 'printers-assigned' AND actor = 'ana' "
                                       "ORDER BY dealer, id")),
            QStringList({"ACME|2 printers", "SRV-A|1 printer", "SRV-B|1 printer"}));
}

TEST_P(DealersPageTest, ADealersPeopleAreRefusedWhateverTheyPostAndEachRefusalIsWritten) {
  // Both people are added through ana's session and belong to SRV-A, which every refusal entry
  // below names as its dealer.
  const PageSession pera = AddPersonAndSignIn(port(), admin_, QStringLiteral("pera"), QStringLiteral("dealer-admin"),
                                              QStringLiteral("SRV-A"), "pera's password 1");
  const PageSession mika = AddPersonAndSignIn(port(), admin_, QStringLiteral("mika"), QStringLiteral("technician"),
                                              QStringLiteral("SRV-A"), "mika's password 1");
  ASSERT_TRUE(pera.ok() && mika.ok());
  // AG1 is put on SRV-B first, so the unassign and assign attempts would change something if they
  // were let through.
  ASSERT_EQ(PostPage(port(), "/dealers", admin_, {{"action", "assign"}, {"dealer", "SRV-B"}, {"ibfms", "AG1"}}).status, 200);

  // The attempts cover every action, a file, an unknown rule kind and an unknown action; each must
  // still be refused and written as a refusal.
  struct Attempt {
    FormFields form;
    QByteArray file;
    const char* written;  // the refusal's detail
  } attempts[] = {
      {{{"action", "add-dealer"}, {"code", "EVIL"}, {"name", "Evil"}}, {}, "dealer-added EVIL"},
      {{{"action", "remove-dealer"}, {"code", "SRV-B"}}, {}, "dealer-removed SRV-B"},
      {{{"action", "assign"}, {"dealer", "SRV-A"}, {"ibfms", "AG1\nAG2"}}, {}, "printers-assigned 2 printers"},
      {{{"action", "assign"}}, "AG1;SRV-A\n", "printers-assigned 1 printer"},
      {{{"action", "unassign"}, {"ibfms", "AG1"}}, {}, "printers-unassigned 1 printer"},
      {{{"action", "add-rule"}, {"dealer", "SRV-A"}, {"kind", "pib"}, {"key", "100"}}, {}, "rule-added SRV-A pib 100"},
      {{{"action", "remove-rule"}, {"id", "1"}}, {}, "rule-removed rule 1"},
      {{{"action", "add-rule"}, {"dealer", "SRV-A"}, {"kind", "ibfm"}, {"key", "AG"}}, {}, "rule-added of an unknown kind"},
      {{{"action", "make-me-admin"}}, {}, "post /dealers"},
  };
  // Run for the dealer's admin and then the technician, each with its own session.
  for (const auto& [who, session] : {std::pair("pera", &pera), std::pair("mika", &mika)}) {
    // Nor may they look: no link, and the page itself is refused and written.
    EXPECT_FALSE(GetPage(port(), "/", *session).body.contains("nav-dealers")) << who;
    // Read before the request so the check after it demands exactly one new audit row.
    qint64 entries = AuditCount(url());
    // Even viewing is refused: 403 and a "view /dealers" entry under the person's name and dealer.
    EXPECT_EQ(GetPage(port(), "/dealers", *session).status, 403) << who;
    EXPECT_EQ(AuditCount(url()), entries + 1) << who;
    EXPECT_EQ(LastAuditEntry(url()), QStringLiteral("%1|SRV-A|refused|127.0.0.1|view /dealers").arg(QLatin1String(who)));
    for (const Attempt& attempt : attempts) {
      const QStringList before = DealerState(url());
      entries = AuditCount(url());
      const HttpReply reply = attempt.file.isEmpty()
                                  ? PostPage(port(), "/dealers", *session, attempt.form)
                                  : PostFilePage(port(), "/dealers", *session, attempt.form, {"file", "d.csv", attempt.file});
      EXPECT_EQ(reply.status, 403) << who << " " << attempt.written;
      // A refusal answers without the dealers page, unlike ana's errors in the test above.
      EXPECT_FALSE(reply.body.contains("id=\"dealers\"")) << who << " " << attempt.written;
      EXPECT_EQ(DealerState(url()), before) << who << " " << attempt.written;
      EXPECT_EQ(AuditCount(url()), entries + 1) << who << " " << attempt.written;
      // The detail names the action and what was asked, or "post /dealers" when the action is
      // unknown.
      EXPECT_EQ(LastAuditEntry(url()),
                QStringLiteral("%1|SRV-A|refused|127.0.0.1|%2").arg(QLatin1String(who), QLatin1String(attempt.written)));
    }
  }
  // The admin's home page does link to /dealers, so the missing link above is down to the role.
  EXPECT_TRUE(GetPage(port(), "/", admin_).body.contains("id=\"nav-dealers\" href=\"/dealers\""));
}

TEST_P(DealersPageTest, AFormWithoutTheSessionsCsrfTokenChangesNothing) {
  const QStringList before = DealerState(url());
  const qint64 entries = AuditCount(url());
  // Copies of ana's session with the cookie still valid, one with a wrong token and one with none,
  // so only the csrf token differs.
  PageSession forged = admin_;
  forged.csrf = "not-the-sessions-token";
  PageSession none = admin_;
  none.csrf.clear();
  // The five posts: urlencoded with no csrf field, urlencoded with a wrong one, multipart with
  // none and with a wrong one, and a multipart body with the right token but cut short.
  const HttpReply replies[] = {
      // urlencoded, no csrf field at all
      Exchange(port(), BuildRequest("POST", "/dealers",
                                    Headers{{"Content-Type", "application/x-www-form-urlencoded"}} + SessionCookie(admin_.cookie),
                                    "action=add-dealer&code=EVIL&name=Evil")),
      PostPage(port(), "/dealers", forged, {{"action", "add-dealer"}, {"code", "EVIL"}, {"name", "Evil"}}),
      PostFilePage(port(), "/dealers", none, {{"action", "assign"}}, {"file", "d.csv", "AG1;SRV-A\n"}),
      PostFilePage(port(), "/dealers", forged, {{"action", "assign"}}, {"file", "d.csv", "AG1;SRV-A\n"}),
      // a multipart body cut before its closing boundary reads as no form
      Exchange(port(), BuildRequest("POST", "/dealers",
                                    Headers{{"Content-Type", "multipart/form-data; boundary=XyZ"}} + SessionCookie(admin_.cookie),
                                    "--XyZ\r\nContent-Disposition: form-data; name=\"csrf\"\r\n\r\n" + admin_.csrf +
                                        "\r\n--XyZ\r\nContent-Disposition: form-data; name=\"action\"\r\n\r\nadd-dealer")),
  };
  for (const HttpReply& reply : replies) EXPECT_EQ(reply.status, 403) << reply.body.left(300).constData();
  EXPECT_EQ(DealerState(url()), before);
  // Unlike the role refusals above, these leave no audit entry at all.
  EXPECT_EQ(AuditCount(url()), entries);
}

// Each test runs once on SQLite and once on PostgreSQL, named by KindName.
INSTANTIATE_TEST_SUITE_P(BothDatabases, DealersPageTest, ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         KindName);

}  // namespace
}  // namespace pralix::desk::test
