// Databases made by released desks (tests/desk/fixtures, one per schema
// version, each made by make_fixture.py with that release's program),
// opened by this desk: "migrate" says what it runs, and afterwards every
// record (byte for byte), printer row, person and token is still there,
// the people as admins who sign in with their old password.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "store/migrations.h"
#include "support/desk_database_rig.h"
#include "support/desk_process.h"
#include "support/fresh_database.h"
#include "support/login_form.h"

namespace pralix::desk::test {
namespace {

// Checks that the desk program's migrate command upgrades each checked-in fixture database without
// losing data. Fixtures lists the fixture files with their schema versions, and Kept snapshots the
// rows that must survive. For each fixture, the first test works on a private copy: it runs a dry
// run, a real run and a repeat, and compares the printed lines with the migrations above the
// fixture's version. It then compares the snapshot and signs in through a started server. The
// remaining tests cover an absent SQLite file, and, on both database kinds, a schema newer than
// the program and an empty database.
struct Fixture {
  QString file;
  int version = 0;
};

// Only names of the form desk-schema-N.sqlite count, with N read as the version, so
// desk-schema-3.sqlite gives version 3; other .sqlite files in the folder are passed over
// silently.
std::vector<Fixture> Fixtures() {
  std::vector<Fixture> fixtures;
  const QRegularExpression name(QStringLiteral("^desk-schema-(\\d+)\\.sqlite$"));
  for (const QString& file : QDir(QStringLiteral(PRALIX_DESK_FIXTURES)).entryList({QStringLiteral("*.sqlite")})) {
    const QRegularExpressionMatch match = name.match(file);
    if (match.hasMatch()) fixtures.push_back({QStringLiteral(PRALIX_DESK_FIXTURES "/") + file, match.captured(1).toInt()});
  }
  return fixtures;
}

// What must survive, read straight from the tables.
QStringList Kept(const QString& url) {
  // Each query orders by its key, so two snapshots compare equal only when the same rows hold the
  // same values, whatever order the tables keep. raw_body is read as hex so the comparison is byte
  // for byte.
  QStringList kept;
  kept += SqlRows(url, QStringLiteral("SELECT id, ibfm, hex(raw_body), received_at, tested_at, client_address,"
                                      " idempotency_key FROM records ORDER BY id"));
  kept += SqlRows(url, QStringLiteral("SELECT ibfm, pib, fw, bpdi, h6l, first_seen, last_seen, record_count"
                                      " FROM printers ORDER BY ibfm"));
  kept += SqlRows(url, QStringLiteral("SELECT name, password_hash FROM users ORDER BY name"));
  kept += SqlRows(url, QStringLiteral("SELECT name, token_hash FROM api_tokens ORDER BY name"));
  return kept;
}

TEST(DeskUpgrade, EveryReleasedSchemaMigratesAndKeepsEverything) {
  const std::vector<Fixture> fixtures = Fixtures();
  // Without this, an empty fixture folder would let the loop pass having checked nothing.
  ASSERT_FALSE(fixtures.empty()) << "no fixture in " PRALIX_DESK_FIXTURES;
  const std::vector<Migration> migrations = DeskMigrations();
  for (const Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.file.toStdString());
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("desk.sqlite"));
    // Each fixture is migrated on a copy in its own temporary folder, so the checked-in file is
    // never changed. The owner read and write mode makes the copy writable whatever mode the
    // fixture file has.
    ASSERT_TRUE(QFile::copy(fixture.file, file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString url = QStringLiteral("sqlite:") + file;
    const QStringList before = Kept(url);
    // More than ten rows and no row reading failed: make sure the snapshot holds real data, so the
    // final equality can't pass on two empty or failed reads.
    ASSERT_GT(before.size(), 10);
    ASSERT_FALSE(before.join(QLatin1Char('\n')).contains(QStringLiteral("failed:")));

    // These are the migrations above the fixture's version, in DeskMigrations order: a fixture at
    // version 2 with migrations 1 to 4 expects only the lines for 3 and 4.
    QStringList expected;
    for (const Migration& migration : migrations)
      if (migration.version > fixture.version)
        expected += QStringLiteral("migration %1: %2").arg(migration.version).arg(QString::fromUtf8(migration.name));
    // Strips the verb and its space from each non-empty output line. A line without the verb is
    // kept with a leading ?, so stray output makes the comparison fail instead of vanishing.
    const auto linesOf = [](const DeskRun& run, const QString& verb) {
      QStringList lines;
      for (const QString& line : QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines += line.startsWith(verb + QLatin1Char(' ')) ? line.mid(verb.size() + 1) : QStringLiteral("?") + line;
      return lines;
    };

    const DeskRun dryRun = RunDeskOn(url, {QStringLiteral("migrate"), QStringLiteral("--dry-run")});
    EXPECT_EQ(dryRun.exitCode, 0) << dryRun.err.constData();
    EXPECT_EQ(linesOf(dryRun, QStringLiteral("would run")), expected);
    // The dry run must leave the recorded schema version where the fixture had it.
    EXPECT_EQ(SqlValue(url, QStringLiteral("SELECT MAX(version) FROM schema_migrations")).toInt(), fixture.version);

    const DeskRun run = RunDeskOn(url, {QStringLiteral("migrate")});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(linesOf(run, QStringLiteral("ran")), expected);
    const DeskRun again = RunDeskOn(url, {QStringLiteral("migrate")});
    // The repeat reports the last entry's version, so DeskMigrations is taken to end with the
    // newest migration.
    EXPECT_EQ(again.out, QStringLiteral("the schema is at version %1: nothing to do\n").arg(migrations.back().version).toUtf8());

    EXPECT_EQ(Kept(url), before);
    EXPECT_EQ(SqlRows(url, QStringLiteral("SELECT DISTINCT role FROM users")), QStringList{QStringLiteral("admin")});
    DeskServer desk(url);
    ASSERT_TRUE(desk.ok()) << desk.error().constData();
    // The fixture's user signs in with the fixture's password; 303 is the status this test expects
    // from a successful sign-in.
    EXPECT_EQ(LogInOnce(desk.port(), "anna", "fixture password 1").status, 303);
    EXPECT_EQ(desk.terminate(), 0);
  }
}

TEST(DeskUpgrade, MigrateWithoutADatabaseMakesNone) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("desk.sqlite"));
  const DeskRun run = RunDeskOn(QStringLiteral("sqlite:") + file, {QStringLiteral("migrate")});
  // An absent SQLite file is an error with exactly one line on stderr, and migrate must not leave
  // a new file behind.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
  EXPECT_FALSE(QFile::exists(file));
}

class DeskUpgradeTest : public ::testing::TestWithParam<DatabaseKind> {};

TEST_P(DeskUpgradeTest, ADatabaseNewerThanTheProgramIsRefusedInOneLineAndKeptAsItWas) {
  FreshDatabase database(GetParam());
  SKIP_WITHOUT(database);
  database.open();  // made and migrated
  const QString url = database.url();
  const int newer = LatestSchemaVersion() + 1;
  // The row one version past the program's latest is inserted directly; an empty list back means
  // the insert returned no rows and no error text.
  ASSERT_EQ(SqlRows(url, QStringLiteral("INSERT INTO schema_migrations (version, name, applied_at) VALUES (%1, 'later', 0)")
                             .arg(newer)),
            QStringList());
  // Both migrate forms and an ordinary command must each refuse the database: exit 1, nothing on
  // stdout, one stderr line naming the cause.
  for (const QStringList& args : {QStringList{QStringLiteral("migrate")},
                                  QStringList{QStringLiteral("migrate"), QStringLiteral("--dry-run")},
                                  QStringList{QStringLiteral("printers")}}) {
    const DeskRun run = RunDeskOn(url, args);
    EXPECT_EQ(run.exitCode, 1) << args.join(' ').toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
    EXPECT_TRUE(run.err.contains("newer than this pralix-desk knows")) << run.err.constData();
  }
  // The refused runs leave the newer row in place.
  EXPECT_EQ(SqlValue(url, QStringLiteral("SELECT MAX(version) FROM schema_migrations")).toInt(), newer);
}

TEST_P(DeskUpgradeTest, ANewDatabaseIsMigratedInFullAndThenHasNothingToDo) {
  FreshDatabase database(GetParam());
  SKIP_WITHOUT(database);
  // An empty PostgreSQL database, or an SQLite file with no table yet.
  if (GetParam() == DatabaseKind::Sqlite) ASSERT_EQ(SqlRows(database.url(), QStringLiteral("PRAGMA user_version")).size(), 1);
  const DeskRun dryRun = RunDeskOn(database.url(), {QStringLiteral("migrate"), QStringLiteral("--dry-run")});
  EXPECT_EQ(dryRun.exitCode, 0) << dryRun.err.constData();
  // A fresh database needs every migration, so the dry run lists as many as DeskMigrations holds
  // and the real run reports each once.
  EXPECT_EQ(dryRun.out.count("would run migration "), qsizetype(DeskMigrations().size()));
  const DeskRun run = RunDeskOn(database.url(), {QStringLiteral("migrate")});
  EXPECT_EQ(run.out.count("ran migration "), qsizetype(DeskMigrations().size())) << run.err.constData();
  EXPECT_EQ(RunDeskOn(database.url(), {QStringLiteral("migrate")}).out,
            QStringLiteral("the schema is at version %1: nothing to do\n").arg(LatestSchemaVersion()).toUtf8());
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, DeskUpgradeTest, ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         KindName);

}  // namespace
}  // namespace pralix::desk::test
