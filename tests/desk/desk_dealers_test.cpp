// Dealers at the real pralix-desk's command line, on SQLite and
// PostgreSQL: what each command takes and refuses, the assignment file's
// lines, an import of 100 000 lines in one transaction, and the rules a
// printer's first record meets at the real desk's ingest.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "records/diag_record.h"
#include "support/desk_database_rig.h"
#include "support/desk_process.h"
#include "support/fresh_database.h"
#include "support/raw_http.h"
#include "support/sample_records.h"

namespace pralix::desk::test {
namespace {

// Fixed epoch-millisecond time given to SampleRecord for the records seeded straight into the
// store, so that those seeded rows do not depend on the clock.
constexpr qint64 kT0 = 1796803200000;  // 2026-12-09T08:00:00Z

// Each test runs once per DatabaseKind, with its own fresh database and its own temporary folder
// for the files that commands read.
class DeskDealersTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  // The tests below open, fill and query database_, so each one stops here before any command runs
  // if SKIP_WITHOUT rules that database out.
  void SetUp() override { SKIP_WITHOUT(database_); }

  QString url() const { return database_.url(); }
  // Runs the real pralix-desk executable against this test's database and returns its exit code,
  // standard output and standard error.
  DeskRun Desk(const QStringList& args) { return RunDeskOn(url(), args); }
  // The file's path; bytes written whole.
  QString File(const QString& name, const QByteArray& bytes) {
    // WriteOnly truncates, so reusing a name replaces the earlier case's bytes. A failed open or
    // short write only flags the test, and the path is still returned.
    QFile file(folder_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return file.fileName();
  }
  // Each row comes back as one string with its columns joined by '|', as the expected lists below
  // show.
  QStringList Column(const QString& sql) { return SqlRows(url(), sql); }

  // Built from the test's parameter. It is declared before folder_, so it is constructed first.
  FreshDatabase database_{GetParam()};
  QTemporaryDir folder_;
};

// One row of the command table: the arguments, an optional file body, and what the run must
// answer.
struct CommandCase {
  const char* what;
  QStringList args;  // "{file}": the path of file, written before the run
  QByteArray file;
  // In the table, 0 means done, 1 means refused for what the arguments or file say, and 2 means
  // the command line itself is malformed.
  int exitCode;
  const char* out;  // what standard output starts with
  const char* err;  // what standard error holds
};

// One database through a list of commands in order: each one's answer, and
// after the refused ones nothing changed.
TEST_P(DeskDealersTest, EachCommandDoesWhatItSaysOrRefusesAndChangesNothing) {
  // Two printers seen already: assignments move their rows too.
  database_.open()->store({SampleRecord(QStringLiteral("AG1"), 0, QStringLiteral("k1"), kT0),
                           SampleRecord(QStringLiteral("AG3"), 1, QStringLiteral("k3"), kT0)});
  // The cases build on each other and must stay in this order. Take ACME. It is given AG1 and AG2.
  // The BOM file then moves AG1 to BETA. So at "dealer remove" ACME still holds AG2 and its prefix
  // rule, and the removal is refused. After AG2 is unassigned, the list shows ACME with 0 printers
  // and BETA with 2 (AG1, AG3). Moving a case changes these counts.
  const CommandCase cases[] = {
      {"a dealer whose name holds markup", {"dealer", "add", "ACME", "Acme <b>&</b>"}, {}, 0, "added dealer ACME\n", ""},
      {"the same code again", {"dealer", "add", "ACME", "Other"}, {}, 1, "", "a dealer ACME exists already"},
      {"a name with a line break", {"dealer", "add", "BETA", "Beta\nservis"}, {}, 1, "", "line break"},
      {"a code in lower case", {"dealer", "add", "beta", "Beta"}, {}, 1, "", "\"beta\" is not a dealer code"},
      {"a code of one letter", {"dealer", "add", "B", "Beta"}, {}, 1, "", "is not a dealer code"},
      {"no name", {"dealer", "add", "BETA"}, {}, 2, "", "dealer add needs CODE NAME"},
      {"a second dealer", {"dealer", "add", "BETA", "Beta"}, {}, 0, "added dealer BETA\n", ""},
      {"two printers, one seen", {"dealer", "assign", "ACME", "AG1", "AG2"}, {}, 0, "assigned 2 printers to ACME\n", ""},
      {"an unknown dealer", {"dealer", "assign", "NOPE", "AG3"}, {}, 1, "", "no dealer NOPE; nothing assigned"},
      {"an IBFM with a dash", {"dealer", "assign", "BETA", "AG3", "AG-4"}, {}, 1, "", "\"AG-4\" is not an IBFM"},
      {"no printers", {"dealer", "assign", "ACME"}, {}, 2, "", "dealer assign needs CODE IBFM... or --from FILE"},
      {"a file and printers", {"dealer", "assign", "--from", "{file}", "ACME"}, "AG3;ACME\n", 2, "", "not both"},
      {"a file with BOM, CRLF, header and empty lines",
       {"dealer", "assign", "--from", "{file}"}, "\xEF\xBB\xBFibfm;dealer\r\n\r\nAG3;BETA\r\nAG1;BETA\r\n\r\n", 0,
       "assigned 2 printers to BETA\n", ""},
      {"a line with one field", {"dealer", "assign", "--from", "{file}"}, "AG5;ACME\nAG6;ACME\nAG7\n", 1, "",
       "line 3 has 1 field; IBFM;DEALER expected; nothing assigned"},
      {"an unknown dealer on a line", {"dealer", "assign", "--from", "{file}"}, "ibfm;dealer\nAG5;ACME\nAG6;NOPE\n", 1, "",
       "line 3: no dealer NOPE; nothing assigned"},
      {"one IBFM with two dealers", {"dealer", "assign", "--from", "{file}"}, "AG5;ACME\nAG5;BETA\n", 1, "",
       "line 2: AG5 is named with BETA here and with ACME on line 1; nothing assigned"},
      {"a file of nothing", {"dealer", "assign", "--from", "{file}"}, "ibfm;dealer\r\n\r\n", 1, "", "names no printer"},
      {"no such file", {"dealer", "assign", "--from", "/nonexistent/file.csv"}, {}, 1, "", "cannot read /nonexistent/file.csv"},
      {"a prefix rule", {"dealer", "rule", "add", "ACME", "--ibfm-prefix", "AG"}, {}, 0, "added rule ", ""},
      {"neither prefix nor PIB", {"dealer", "rule", "add", "ACME"}, {}, 2, "", "needs either --ibfm-prefix PREFIX or --pib PIB"},
      {"both", {"dealer", "rule", "add", "ACME", "--ibfm-prefix", "AG", "--pib", "1"}, {}, 2, "", "needs either"},
      {"a rule for an unknown dealer", {"dealer", "rule", "add", "NOPE", "--pib", "123"}, {}, 1, "", "no dealer NOPE"},
      {"the same prefix for another dealer", {"dealer", "rule", "add", "BETA", "--ibfm-prefix", "AG"}, {}, 1, "",
       "is for ibfm-prefix AG already"},
      {"a prefix with a space", {"dealer", "rule", "add", "BETA", "--ibfm-prefix", "A G"}, {}, 1, "", "is not an IBFM prefix"},
      {"a PIB rule", {"dealer", "rule", "add", "BETA", "--pib", "123456789"}, {}, 0, "added rule ", ""},
      {"a rule's ID that is no number", {"dealer", "rule", "remove", "x"}, {}, 2, "", "a rule's ID is a number"},
      {"no such rule", {"dealer", "rule", "remove", "999999"}, {}, 1, "", "no rule 999999"},
      {"a dealer with a printer and a rule", {"dealer", "remove", "ACME"}, {}, 1, "",
       "dealer ACME still has 1 printer, 0 users, 0 tokens and 1 rule; nothing removed"},
      {"no such dealer", {"dealer", "remove", "NOPE"}, {}, 1, "", "no dealer NOPE"},
      {"one assigned, one not", {"dealer", "unassign", "AG2", "AG77"}, {}, 0, "unassigned 1 printer; 1 had no dealer\n", ""},
      {"a malformed IBFM", {"dealer", "unassign", "AG 2"}, {}, 1, "", "nothing unassigned"},
      {"the list", {"dealer", "list"}, {}, 0, "ACME  printers 0  users 0  Acme <b>&</b>\nBETA  printers 2  users 0  Beta\n", ""},
      {"an unknown word", {"dealer", "rename", "ACME"}, {}, 2, "", "dealer needs add, list, remove, assign, unassign or rule"},
  };
  // Refused cases are checked implicitly: the later list, table and audit expectations only hold
  // if no refusal wrote anything.
  for (const CommandCase& c : cases) {
    QStringList args = c.args;
    // Only the first "{file}" is replaced. Every case that uses it rewrites assign.csv with its
    // own body first. The "no such file" case names a path directly and writes nothing.
    if (const qsizetype at = args.indexOf(QStringLiteral("{file}")); at >= 0) args[at] = File(QStringLiteral("assign.csv"), c.file);
    const DeskRun run = Desk(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.constData();
    // A prefix match lets "added rule " cases ignore the generated rule id. An empty expected out
    // matches any output, which is why the next checks exist.
    EXPECT_TRUE(run.out.startsWith(c.out)) << c.what << ": " << run.out.constData();
    // An empty expected err matches anything, so successful cases do not pin their standard error.
    EXPECT_TRUE(run.err.contains(c.err)) << c.what << ": " << run.err.constData();
    // A refusal or usage error must print nothing to standard output, only to standard error.
    if (c.exitCode != 0) EXPECT_TRUE(run.out.isEmpty()) << c.what;
  }

  // Markup is the name's text; the JSON has the counts.
  const DeskRun list = Desk({QStringLiteral("dealer"), QStringLiteral("list"), QStringLiteral("--json")});
  // QJsonArray equality is order-sensitive, so this pins the list's order as ACME then BETA. It
  // also shows that the markup name comes back as the literal text.
  EXPECT_EQ(QJsonDocument::fromJson(list.out).array(),
            QJsonDocument::fromJson(R"([{"code":"ACME","name":"Acme <b>&</b>","printers":0,"users":0},
                                        {"code":"BETA","name":"Beta","printers":2,"users":0}])")
                .array());
  // Both tables in step: the seen printers' rows moved with the assignments.
  EXPECT_EQ(Column(QStringLiteral("SELECT ibfm, dealer, source FROM printer_dealers ORDER BY ibfm")),
            (QStringList{QStringLiteral("AG1|BETA|assigned"), QStringLiteral("AG3|BETA|assigned")}));
  // printers holds only AG1 and AG3, the two printers that sent records. AG2 was assigned but
  // never seen, so it has no row here, and its printer_dealers row went with the unassign.
  EXPECT_EQ(Column(QStringLiteral("SELECT ibfm, dealer FROM printers ORDER BY ibfm")),
            (QStringList{QStringLiteral("AG1|BETA"), QStringLiteral("AG3|BETA")}));

  // The checks below read the prefix rule at index 0 and the PIB rule at index 1, the order in
  // which they were added. A rule's unused field must be absent, not null.
  const QJsonArray rules = QJsonDocument::fromJson(Desk({QStringLiteral("dealer"), QStringLiteral("rule"), QStringLiteral("list"),
                                                         QStringLiteral("--json")}).out).array();
  ASSERT_EQ(rules.size(), 2);
  const QJsonObject prefix = rules.at(0).toObject();
  EXPECT_EQ(prefix.value(QStringLiteral("dealer")), QStringLiteral("ACME"));
  EXPECT_EQ(prefix.value(QStringLiteral("ibfm_prefix")), QStringLiteral("AG"));
  EXPECT_FALSE(prefix.contains(QStringLiteral("pib")));
  EXPECT_EQ(rules.at(1).toObject().value(QStringLiteral("pib")), QStringLiteral("123456789"));
  EXPECT_FALSE(rules.at(1).toObject().contains(QStringLiteral("ibfm_prefix")));

  // Once its rule is gone ACME has nothing and goes.
  const QString ruleId = QString::number(prefix.value(QStringLiteral("id")).toInteger());
  // Removing ACME's last rule leaves it with no printer, user, token or rule, so the removal below
  // is accepted.
  const DeskRun ruleGone = Desk({QStringLiteral("dealer"), QStringLiteral("rule"), QStringLiteral("remove"), ruleId});
  EXPECT_EQ(ruleGone.out, "removed rule " + ruleId.toLatin1() + '\n');
  EXPECT_EQ(Desk({QStringLiteral("dealer"), QStringLiteral("remove"), QStringLiteral("ACME")}).out, "removed dealer ACME\n");

  // One entry per change by "cli" from no address; the refusals wrote none.
  EXPECT_EQ(Column(QStringLiteral("SELECT actor, address, COALESCE(dealer, '-'), action, detail FROM audit_log ORDER BY id")),
            (QStringList{QStringLiteral("cli||ACME|dealer-added|Acme <b>&</b>"), QStringLiteral("cli||BETA|dealer-added|Beta"),
                         QStringLiteral("cli||ACME|printers-assigned|2 printers"),
                         QStringLiteral("cli||BETA|printers-assigned|2 printers"),
                         QStringLiteral("cli||ACME|rule-added|ibfm-prefix AG"),
                         QStringLiteral("cli||BETA|rule-added|pib 123456789"),
                         QStringLiteral("cli||ACME|printers-unassigned|1 printer"),
                         QStringLiteral("cli||ACME|rule-removed|rule ") + ruleId,
                         QStringLiteral("cli||ACME|dealer-removed|ACME")}));
}

// 100 000 lines over five dealers in one transaction: a bad last line
// assigns none of them; the good file assigns them all, the printers seen
// already included.
TEST_P(DeskDealersTest, AHundredThousandLinesAreAssignedAllOrNone) {
  // One header line plus kLines data lines, so the last data line is line kLines + 1 of the file.
  constexpr int kLines = 100000;
  // Five dealers, D0 to D4, must exist before any line can name them.
  for (int d = 0; d < 5; ++d)
    ASSERT_EQ(Desk({QStringLiteral("dealer"), QStringLiteral("add"), QStringLiteral("D%1").arg(d), QStringLiteral("Dealer %1").arg(d)})
                  .exitCode,
              0);
  // P0 and P99999 are seen before the import, so the import must update their printers rows as
  // well as printer_dealers.
  database_.open()->store({SampleRecord(QStringLiteral("P0"), 0, QStringLiteral("k0"), kT0),
                           SampleRecord(QStringLiteral("P99999"), 1, QStringLiteral("k1"), kT0)});
  QByteArray lines = "ibfm;dealer\r\n";
  // With i % 5, P0..P99998 give D0 to D3 20000 lines each and D4 19999. The last line, P99999;D4,
  // brings D4 to 20000.
  for (int i = 0; i < kLines - 1; ++i) lines += "P" + QByteArray::number(i) + ";D" + QByteArray::number(i % 5) + "\r\n";
  // The bad file's only fault is its last line, 100001, which names NOPE after 100000 valid lines.
  const QString bad = File(QStringLiteral("bad.csv"), lines + "P99999;NOPE\r\n");
  const QString good = File(QStringLiteral("good.csv"), lines + "P99999;D4\r\n");

  const DeskRun refused = Desk({QStringLiteral("dealer"), QStringLiteral("assign"), QStringLiteral("--from"), bad});
  EXPECT_EQ(refused.exitCode, 1);
  // The whole standard error is pinned: the program-name prefix, the file line number counting the
  // header, and the all-or-nothing wording.
  EXPECT_EQ(refused.err, "pralix-desk: line 100001: no dealer NOPE; nothing assigned\n");
  // Zero rows after 100000 valid lines shows that the refusal rolled back the whole import, not
  // just the last line.
  EXPECT_EQ(SqlValue(url(), QStringLiteral("SELECT COUNT(*) FROM printer_dealers")).toInt(), 0);
  EXPECT_EQ(SqlValue(url(), QStringLiteral("SELECT COUNT(*) FROM printers WHERE dealer IS NOT NULL")).toInt(), 0);

  const DeskRun assigned = Desk({QStringLiteral("dealer"), QStringLiteral("assign"), QStringLiteral("--from"), good});
  EXPECT_EQ(assigned.exitCode, 0) << assigned.err.constData();
  // With more than one dealer, the summary gives a count of dealers instead of the single code
  // seen in "assigned 2 printers to BETA".
  EXPECT_EQ(assigned.out, "assigned 100000 printers to 5 dealers\n");
  // All kLines rows carry source 'assigned', including the two printers already seen.
  EXPECT_EQ(SqlValue(url(), QStringLiteral("SELECT COUNT(*) FROM printer_dealers WHERE source = 'assigned'")).toInt(), kLines);
  // printers still holds just the two seen printers, now with P0 on D0 (0 % 5) and P99999 on D4
  // from the last line.
  EXPECT_EQ(Column(QStringLiteral("SELECT ibfm, dealer FROM printers ORDER BY ibfm")),
            (QStringList{QStringLiteral("P0|D0"), QStringLiteral("P99999|D4")}));
  const QJsonArray dealers = QJsonDocument::fromJson(Desk({QStringLiteral("dealer"), QStringLiteral("list"), QStringLiteral("--json")}).out).array();
  ASSERT_EQ(dealers.size(), 5);
  // kLines / 5 = 20000 for each dealer, matching the per-dealer counts worked out above.
  for (const QJsonValue& dealer : dealers) EXPECT_EQ(dealer.toObject().value(QStringLiteral("printers")).toInt(), kLines / 5);
  // The audit gets one entry per dealer with its count, not one per line: five rows for 100000
  // lines.
  EXPECT_EQ(Column(QStringLiteral("SELECT dealer, detail FROM audit_log WHERE action = 'printers-assigned' ORDER BY dealer")),
            (QStringList{QStringLiteral("D0|20000 printers"), QStringLiteral("D1|20000 printers"), QStringLiteral("D2|20000 printers"),
                         QStringLiteral("D3|20000 printers"), QStringLiteral("D4|20000 printers")}));
}

// A record posted to the real desk as the tool posts it.
void Post(quint16 port, const QString& ibfm, int n, const QString& pib = QStringLiteral("100000001")) {
  // Starts from the sample values for this IBFM and index, then overwrites only the PIB. An empty
  // QString posts an empty PIB.
  DiagValues values = SampleValues(ibfm, n);
  values[kPib] = pib;
  // The body goes over HTTP to the running desk's ingest, so the dealer decision happens on the
  // server side, not in this test.
  const HttpReply reply = Exchange(port, DiagDataPost(BodyOf(values)));
  EXPECT_EQ(reply.status, 200) << ibfm.toStdString() << ": " << reply.body.constData();
}

// The rules take effect only on a printer's first record. An explicit assignment beats any rule.
// Otherwise a PIB rule beats an IBFM prefix, and a longer prefix beats a shorter one.
TEST_P(DeskDealersTest, APrinterSeenForTheFirstTimeTakesItsAssignmentElseTheBestRule) {
  // DeskServer runs the real desk on this database. Its port is used for every post, and the CLI
  // commands run beside it on the same database.
  DeskServer desk(url());
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  // Posted before any dealer exists, so AG900001 is already a known printer with no dealer when
  // the rules are added.
  Post(desk.port(), QStringLiteral("AG900001"), 0);  // seen before any rule
  // These run in order: dealers before their rules, and the assignment of AG100003 before that
  // printer sends anything.
  const QList<QStringList> setUp = {
      {"dealer", "add", "ACME", "Acme"},
      {"dealer", "add", "BETA", "Beta"},
      {"dealer", "add", "GAMA", "Gama"},
      {"dealer", "rule", "add", "ACME", "--ibfm-prefix", "AG"},
      {"dealer", "rule", "add", "BETA", "--ibfm-prefix", "AG1"},
      {"dealer", "rule", "add", "GAMA", "--pib", "111111111"},
      {"dealer", "assign", "ACME", "AG100003"},  // before its first record
  };
  // ASSERT rather than EXPECT, because every post below depends on this set-up having worked.
  for (const QStringList& args : setUp) ASSERT_EQ(Desk(args).exitCode, 0) << args.join(QLatin1Char(' ')).toStdString();

  Post(desk.port(), QStringLiteral("AG100001"), 1);                                // the longer prefix: BETA
  Post(desk.port(), QStringLiteral("AG200001"), 2);                                // only AG: ACME
  Post(desk.port(), QStringLiteral("AG100002"), 3, QStringLiteral("111111111"));   // the PIB before any prefix: GAMA
  Post(desk.port(), QStringLiteral("AG100003"), 4, QStringLiteral("111111111"));   // assigned before: ACME
  Post(desk.port(), QStringLiteral("ZZ000001"), 5);                                // no rule: no dealer
  Post(desk.port(), QStringLiteral("ZZ000002"), 6, QString());                     // no PIB matches no PIB rule
  Post(desk.port(), QStringLiteral("AG900001"), 7);                                // seen before the rules: stays
  Post(desk.port(), QStringLiteral("AG100001"), 8, QStringLiteral("111111111"));   // seen already: keeps BETA

  // AG900001 and both ZZ printers got no dealer. AG100001 kept BETA although its second post
  // carried GAMA's PIB, because the decision is made only once.
  EXPECT_EQ(Column(QStringLiteral("SELECT ibfm, COALESCE(dealer, '-') FROM printers ORDER BY ibfm")),
            (QStringList{QStringLiteral("AG100001|BETA"), QStringLiteral("AG100002|GAMA"), QStringLiteral("AG100003|ACME"),
                         QStringLiteral("AG200001|ACME"), QStringLiteral("AG900001|-"), QStringLiteral("ZZ000001|-"),
                         QStringLiteral("ZZ000002|-")}));
  // Only printers that got a dealer have a row here. source tells a rule's result ('rule') from an
  // explicit assignment ('assigned').
  EXPECT_EQ(Column(QStringLiteral("SELECT ibfm, dealer, source FROM printer_dealers ORDER BY ibfm")),
            (QStringList{QStringLiteral("AG100001|BETA|rule"), QStringLiteral("AG100002|GAMA|rule"),
                         QStringLiteral("AG100003|ACME|assigned"), QStringLiteral("AG200001|ACME|rule")}));

  // An assignment wins over what a rule gave; unassigning clears both tables.
  ASSERT_EQ(Desk({QStringLiteral("dealer"), QStringLiteral("assign"), QStringLiteral("GAMA"), QStringLiteral("AG200001")}).exitCode, 0);
  // This clears AG100001's dealer in both tables. The post that follows must not bring a rule's
  // dealer back.
  ASSERT_EQ(Desk({QStringLiteral("dealer"), QStringLiteral("unassign"), QStringLiteral("AG100001")}).exitCode, 0);
  Post(desk.port(), QStringLiteral("AG100001"), 9);  // seen already: no rule gives it a dealer again
  // AG200001 moved from ACME (set by a rule) to GAMA by assignment, and AG100001 stays without a
  // dealer.
  EXPECT_EQ(Column(QStringLiteral("SELECT ibfm, COALESCE(dealer, '-') FROM printers WHERE ibfm IN ('AG100001', 'AG200001') ORDER BY ibfm")),
            (QStringList{QStringLiteral("AG100001|-"), QStringLiteral("AG200001|GAMA")}));
  // AG100001 has no printer_dealers row at all now, and AG200001's row changed its source from
  // 'rule' to 'assigned'.
  EXPECT_EQ(Column(QStringLiteral("SELECT ibfm, dealer, source FROM printer_dealers WHERE ibfm IN ('AG100001', 'AG200001')")),
            QStringList{QStringLiteral("AG200001|GAMA|assigned")});
  // The desk must also shut down with exit code 0 once the test is done with it.
  EXPECT_EQ(desk.terminate(), 0);
}

// KindName turns each DatabaseKind into the instance's name, so a failure shows which database it
// ran on.
INSTANTIATE_TEST_SUITE_P(BothDatabases, DeskDealersTest, ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         KindName);

}  // namespace
}  // namespace pralix::desk::test
