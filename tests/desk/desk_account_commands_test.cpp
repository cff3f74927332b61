// People and tokens at the real pralix-desk's command line, on SQLite and
// PostgreSQL: roles and dealers as "user add" and "token add" take them,
// what "user list --json" shows, the audit entries, and accounts from a
// database made before roles existed, which become admins.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "store/dealers_migration.h"
#include "store/migrations.h"
#include "store/schema_migrator.h"
#include "store/sql_connection.h"
#include "store/sql_dialect.h"
#include "support/desk_database_rig.h"
#include "support/fresh_database.h"

namespace pralix::desk::test {
namespace {

// Given to every command in the case table; the audit check at the end looks for a word of it.
const QByteArray kPassword = "ispravna lozinka 1\n";

// Each test runs once per DatabaseKind named in the instantiation below, each time on its own
// FreshDatabase.
class DeskAccountCommandsTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  // database_ is handed to SKIP_WITHOUT before anything else, so no test body runs against a
  // database it turns away.
  void SetUp() override { SKIP_WITHOUT(database_); }
  QString url() const { return database_.url(); }
  // Runs "user list --json" on the test's database and parses standard output. A nonzero exit is
  // recorded as a failure, and output that is not a JSON array yields an empty QJsonArray, so the
  // comparison that follows fails too.
  QJsonArray Users() {
    const DeskRun list = RunDeskOn(url(), {QStringLiteral("user"), QStringLiteral("list"), QStringLiteral("--json")});
    EXPECT_EQ(list.exitCode, 0) << list.err.constData();
    return QJsonDocument::fromJson(list.out).array();
  }

  // Built from the test's parameter when the fixture is constructed, before SetUp; its url() is
  // what every run and query in the test addresses.
  FreshDatabase database_{GetParam()};
};

// One command line of the table below, with the exit code and the text its standard error must
// contain.
struct AccountCase {
  const char* what;
  QStringList args;
  // In the table, 2 answers a command whose options are wrong, 1 one the database side refuses,
  // such as an unknown dealer or a taken name, and 0 success.
  int exitCode;
  const char* err;  // what standard error holds
};

TEST_P(DeskAccountCommandsTest, RolesAndDealersAsTheCommandLineGivesThem) {
  // The cases run in order and build on one another. SRV-A exists only from "the dealer" on, and
  // pera before "a name taken". Removing SRV-A fails with 2 users, nina and pera, and 1 token,
  // monitor-a, because all three are still there at that point.
  const AccountCase cases[] = {
      {"an admin", {"user", "add", "maja", "--role", "admin"}, 0, ""},
      {"no role", {"user", "add", "nina"}, 2, "user add needs --role ROLE"},
      {"an unknown role", {"user", "add", "nina", "--role", "owner"}, 2, "--role needs admin, dealer-admin or technician"},
      {"a dealer for an admin", {"user", "add", "nina", "--role", "admin", "--dealer", "SRV-A"}, 2, "--dealer is for dealer-admin"},
      {"a technician without a dealer", {"user", "add", "nina", "--role", "technician"}, 2, "a technician needs --dealer CODE"},
      {"a dealer that does not exist", {"user", "add", "nina", "--role", "technician", "--dealer", "SRV-X"}, 1,
       "no dealer SRV-X; no user added"},
      {"the dealer", {"dealer", "add", "SRV-A", "Servis A"}, 0, ""},
      {"a technician", {"user", "add", "nina", "--role", "technician", "--dealer", "SRV-A"}, 0, ""},
      {"a dealer's admin", {"user", "add", "pera", "--role", "dealer-admin", "--dealer", "SRV-A"}, 0, ""},
      {"a name taken", {"user", "add", "pera", "--role", "admin"}, 1, "a user pera exists already"},
      {"a name with markup", {"user", "add", "<b>", "--role", "admin"}, 1, "the name may hold letters, digits"},
      {"a dealer's token", {"token", "add", "monitor-a", "--dealer", "SRV-A"}, 0, "shown only this once"},
      {"a token of an unknown dealer", {"token", "add", "monitor-x", "--dealer", "SRV-X"}, 1, "no dealer SRV-X; no token added"},
      {"an admin's token", {"token", "add", "monitor"}, 0, "shown only this once"},
      {"a dealer with people and a token", {"dealer", "remove", "SRV-A"}, 1,
       "dealer SRV-A still has 0 printers, 2 users, 1 token and 0 rules"},
      {"a token removed", {"token", "remove", "monitor-a"}, 0, ""},
      {"a person removed", {"user", "remove", "pera"}, 0, ""},
      {"no such person", {"user", "remove", "pera"}, 1, "no user pera"},
  };
  for (const AccountCase& c : cases) {
    const DeskRun run = RunDeskOn(url(), c.args, kPassword);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.constData();
    // An empty err is contained in any output, so those cases check only the exit code.
    EXPECT_TRUE(run.err.contains(c.err)) << c.what << ": " << run.err.constData();
  }
  // QJsonArray equality compares element by element, so every field and the order matter; pera was
  // removed and "<b>" never added, leaving maja and nina.
  EXPECT_EQ(Users(), QJsonDocument::fromJson(R"([
      {"name":"maja","role":"admin","dealer":null,"disabled":false,"totp":false},
      {"name":"nina","role":"technician","dealer":"SRV-A","disabled":false,"totp":false}])").array());
  const DeskRun list = RunDeskOn(url(), {QStringLiteral("user"), QStringLiteral("list")});
  EXPECT_TRUE(list.out.startsWith("maja  2")) << list.out.constData();
  EXPECT_TRUE(list.out.contains("  technician SRV-A\n")) << list.out.constData();
  const DeskRun tokens = RunDeskOn(url(), {QStringLiteral("token"), QStringLiteral("list")});
  // Only monitor is left after monitor-a's removal, and the listing holds no token value, which
  // would begin with pdt_.
  EXPECT_TRUE(tokens.out.startsWith("monitor  created ")) << tokens.out.constData();
  EXPECT_FALSE(tokens.out.contains("pdt_"));
  // COALESCE turns the missing dealer into '-', so both databases give the same row.
  EXPECT_EQ(SqlRows(url(), QStringLiteral("SELECT name, COALESCE(dealer, '-') FROM api_tokens ORDER BY name")),
            QStringList{QStringLiteral("monitor|-")});
  // The changes made, each once, and never a password or a token.
  EXPECT_EQ(SqlRows(url(), QStringLiteral("SELECT actor, COALESCE(dealer, '-'), action, detail FROM audit_log ORDER BY id")),
            (QStringList{QStringLiteral("cli|-|user-added|maja (admin)"), QStringLiteral("cli|SRV-A|dealer-added|Servis A"),
                         QStringLiteral("cli|SRV-A|user-added|nina (technician, SRV-A)"),
                         QStringLiteral("cli|SRV-A|user-added|pera (dealer-admin, SRV-A)"),
                         QStringLiteral("cli|SRV-A|token-added|monitor-a (SRV-A)"),
                         QStringLiteral("cli|-|token-added|monitor (admin's)"),
                         QStringLiteral("cli|SRV-A|token-removed|monitor-a (SRV-A)"),
                         QStringLiteral("cli|SRV-A|user-removed|pera (dealer-admin, SRV-A)")}));
  // 'lozinka' is a word of kPassword; in LIKE the underscore matches any one character, so
  // '%pdt_%' counts any detail holding pdt and one more character.
  EXPECT_EQ(SqlValue(url(), QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE detail LIKE '%lozinka%' OR detail LIKE '%pdt_%'")).toInt(), 0);
}

// A database the desk made before roles: its accounts become admins, and
// its token an admin's.
TEST_P(DeskAccountCommandsTest, AccountsFromBeforeRolesAreAdmins) {
  {
    QString error;
    // The result is dereferenced unchecked, so this block expects the fresh database's url to
    // parse.
    const DatabaseUrl databaseUrl = *ParseDatabaseUrl(url(), &error);
    const auto dialect = DialectFor(databaseUrl.kind);
    // Scoped by the braces, so this connection is destroyed before the desk opens the same
    // database below.
    const SqlConnection connection(databaseUrl, *dialect);
    std::vector<Migration> before;
    // Only migrations older than DealersRolesAndAudit are applied, and the inserts below give no
    // role or dealer.
    for (const Migration& migration : DeskMigrations())
      if (migration.version < DealersRolesAndAudit().version) before.push_back(migration);
    MigrateSchema(connection, *dialect, before, 1796803200000);
    connection.execute(QStringLiteral("INSERT INTO users (name, password_hash, created_at) VALUES ('ana', '$argon2id$x', 1),"
                                      " ('bob', '$argon2id$y', 2)"));
    // created_at is in milliseconds: 3 is listed below as three milliseconds past the epoch.
    connection.execute(QStringLiteral("INSERT INTO api_tokens (name, token_hash, created_at) VALUES ('monitor', 'ab', 3)"));
  }
  // The desk run by Users() meets the older schema; both accounts then list as admins with no
  // dealer.
  EXPECT_EQ(Users(), QJsonDocument::fromJson(R"([
      {"name":"ana","role":"admin","dealer":null,"disabled":false,"totp":false},
      {"name":"bob","role":"admin","dealer":null,"disabled":false,"totp":false}])").array());
  const DeskRun tokens = RunDeskOn(url(), {QStringLiteral("token"), QStringLiteral("list")});
  EXPECT_EQ(tokens.out, "monitor  created 1970-01-01T00:00:00.003Z  last used never\n");
}

// KindName names each instance after its database kind.
INSTANTIATE_TEST_SUITE_P(BothDatabases, DeskAccountCommandsTest,
                         ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql), KindName);

}  // namespace
}  // namespace pralix::desk::test
