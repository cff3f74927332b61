// "migrate": brings the database's schema to this program's version, one
// line per migration it runs, or with --dry-run the migrations it would run
// without changing anything.  Every other command migrates as it opens the
// database; this one is for an operator who wants to see it happen (before
// an upgrade's first start, or from a backup).  Exit status 0 done (or
// nothing to do), 1 the database failed or is newer than this program,
// 2 a usage error.

#include <QDateTime>

#include "cli/command_database.h"
#include "cli/desk_commands.h"
#include "store/desk_store.h"
#include "store/migrations.h"
#include "store/schema_migrator.h"
#include "store/sql_connection.h"

namespace pralix::desk {
namespace {

QString MigrationLine(const QString& verb, const Migration& migration) {
  return QStringLiteral("%1 migration %2: %3").arg(verb).arg(migration.version).arg(QString::fromUtf8(migration.name));
}

int RunMigrate(const CommandCall& call) {
  int status = 0;
  const std::optional<DatabaseUrl> url = CommandDatabase(call, Opening::Existing, status);
  if (!url) return status;
  const bool dryRun = call.arguments.has(QStringLiteral("--dry-run"));
  try {
    const std::unique_ptr<SqlDialect> dialect = DialectFor(url->kind);
    const SqlConnection connection(*url, *dialect);
    const std::vector<Migration> all = DeskMigrations();
    const std::vector<Migration> pending = MigrationsAfter(SchemaVersionOf(connection), all);
    if (pending.empty()) {
      call.console.out << "the schema is at version " << all.back().version << ": nothing to do" << Qt::endl;
      return 0;
    }
    if (!dryRun) {
      // Another desk may have migrated meanwhile: what ran is what the
      // migration itself found missing.
      const int before = MigrateSchema(connection, *dialect, all, QDateTime::currentMSecsSinceEpoch());
      for (const Migration& migration : MigrationsAfter(before, all))
        call.console.out << MigrationLine(QStringLiteral("ran"), migration) << Qt::endl;
      return 0;
    }
    for (const Migration& migration : pending)
      call.console.out << MigrationLine(QStringLiteral("would run"), migration) << Qt::endl;
    return 0;
  } catch (const StoreFailure& failure) {
    return Refuse(call.console, failure.message());
  }
}

}  // namespace

CommandTable MigrateCommands() {
  CommandRow migrate;
  migrate.words = QStringLiteral("migrate");
  migrate.summary = QStringLiteral("bring the database's schema up to date");
  migrate.options = {Flag(QStringLiteral("--dry-run"), QStringLiteral("print what would run, change nothing")),
                     DatabaseOption()};
  migrate.description = QStringLiteral(
      "Runs the schema migrations the database lacks, all in one transaction, and\n"
      "prints one line for each; every other command does the same silently when it\n"
      "opens the database.  A database newer than this program is refused.\n");
  migrate.run = RunMigrate;
  return {migrate};
}

}  // namespace pralix::desk
