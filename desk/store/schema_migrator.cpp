/*
 * Runs schema migrations on an SqlConnection: MigrateSchema() takes the dialect's write lock,
 * creates schema_migrations if it is absent, compares its highest version with the last known
 * migration and applies the newer ones, all in one transaction that a failure rolls back.
 * SchemaVersionOf() and MigrationsAfter() answer the same questions without writing, by checking
 * the catalogue for the table first.
 */
#include "store/schema_migrator.h"

#include <QSqlQuery>
#include <QVariant>

#include "store/desk_store.h"

namespace pralix::desk {
namespace {

// MAX over an empty table still returns one NULL row, which toInt() reads as 0, so a fresh table
// counts as version 0.
int CurrentVersion(const SqlConnection& connection) {
  QSqlQuery query(connection.database());
  Prepare(query, QStringLiteral("SELECT MAX(version) FROM schema_migrations"));
  Execute(query);
  return query.next() ? query.value(0).toInt() : 0;
}

QString NewerThanKnown(int version, int latest) {
  return QStringLiteral("the database's schema is version %1, newer than this pralix-desk knows "
                        "(%2): run a newer pralix-desk")
      .arg(version)
      .arg(latest);
}

// The statements, then the rewrite, then the version row all run inside the caller's transaction,
// so a failure in any of them leaves no version row behind.
void Apply(const SqlConnection& connection, const SqlDialect& dialect, const Migration& migration, qint64 nowMs) {
  for (const QString& statement : migration.statements) connection.execute(dialect.expand(statement));
  if (migration.rewrite) migration.rewrite(connection);
  QSqlQuery record(connection.database());
  Prepare(record, QStringLiteral("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)"));
  record.addBindValue(migration.version);
  record.addBindValue(QString::fromUtf8(migration.name));
  record.addBindValue(qlonglong(nowMs));
  Execute(record);
}

}  // namespace

int MigrateSchema(const SqlConnection& connection, const SqlDialect& dialect,
                  const std::vector<Migration>& migrations, qint64 nowMs) {
  connection.execute(dialect.beginWrite());
  try {
    // The locks are taken before the version is read, so the read and the migrations that follow
    // happen under them.
    for (const QString& statement : dialect.lockForMigration()) connection.execute(statement);
    connection.execute(dialect.expand(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at {int64} NOT NULL)")));
    const int before = CurrentVersion(connection);
    // The last entry's version counts as the latest: with migrations 1 to 5 and a database at 3,
    // only 4 and 5 run and 3 is returned.
    const int latest = migrations.empty() ? 0 : migrations.back().version;
    if (before > latest) throw StoreFailure(NewerThanKnown(before, latest));
    for (const Migration& migration : migrations)
      if (migration.version > before) Apply(connection, dialect, migration, nowMs);
    connection.execute(QStringLiteral("COMMIT"));
    return before;
  } catch (...) {
    QSqlQuery rollback(connection.database());
    // The ROLLBACK's own result is ignored so that the original exception is the one rethrown.
    rollback.exec(QStringLiteral("ROLLBACK"));
    throw;
  }
}

int SchemaVersionOf(const SqlConnection& connection) {
  // Both databases list their tables in a catalogue of their own; asking
  // for the table by name answers alike on SQLite and PostgreSQL.
  QSqlQuery tables(connection.database());
  const bool sqlite = connection.database().driverName() == QLatin1String("QSQLITE");
  Prepare(tables, sqlite ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?")
                         : QStringLiteral("SELECT COUNT(*) FROM information_schema.tables"
                                          " WHERE table_schema = current_schema() AND table_name = ?"));
  tables.addBindValue(QStringLiteral("schema_migrations"));
  Execute(tables);
  // With no table there is nothing to read, and querying it would fail, so 0 is returned at once.
  if (!tables.next() || tables.value(0).toInt() == 0) return 0;
  return CurrentVersion(connection);
}

// Picks the same migrations MigrateSchema would apply, with the same refusal, without touching any
// database.
std::vector<Migration> MigrationsAfter(int version, const std::vector<Migration>& migrations) {
  const int latest = migrations.empty() ? 0 : migrations.back().version;
  if (version > latest) throw StoreFailure(NewerThanKnown(version, latest));
  std::vector<Migration> after;
  for (const Migration& migration : migrations)
    if (migration.version > version) after.push_back(migration);
  return after;
}

}  // namespace pralix::desk
