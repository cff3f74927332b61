/*
 * Builds a second, kept database for the old desk from a filled fleet, either as an SQLite file or
 * as a PostgreSQL database in the kept cluster. Each builder first compares a marker file with the
 * fill's report and the old desk's path. When the fleet was reused and they match, the earlier
 * copy is returned untouched. Otherwise it removes the marker and starts from an empty database,
 * lets the old desk create its schema, and copies records and printers by the old schema's column
 * names. It writes the marker again only after all of that succeeded; any failure clears url and
 * puts the reason in error.
 */
#include "desk_load/baseline_fleet.h"

#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStringList>
#include <chrono>
#include <optional>

#include "store/database_url.h"
#include "store/desk_store.h"
#include "store/sql_connection.h"
#include "store/sql_dialect.h"
#include "support/desk_process.h"

namespace pralix::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The fleet's own tables; the accounts are each desk's own.
const QStringList kFleetTables = {QStringLiteral("records"), QStringLiteral("printers")};

QString MarkerPath(const QString& folder) { return folder + QStringLiteral("/baseline-copied"); }

// The copy is the fleet's when the marker holds the fill's own report and
// the old desk's path.
QByteArray MarkerText(const FilledFleet& fleet, const QString& program) {
  // Two lines, each ended by a newline: report "a" and program "b" give "a\nb\n", so a new fill or
  // a different old desk makes the text differ and forces a new copy.
  return (fleet.fillReport + QLatin1Char('\n') + program + QLatin1Char('\n')).toUtf8();
}

bool CopyIsCurrent(const QString& folder, const FilledFleet& fleet, const QString& program) {
  QFile marker(MarkerPath(folder));
  // A fleet filled anew in this run never counts as current, even if its report text matches; a
  // missing or unreadable marker is stale too.
  return fleet.reused && marker.open(QIODevice::ReadOnly) && marker.readAll() == MarkerText(fleet, program);
}

void WriteMarker(const QString& folder, const FilledFleet& fleet, const QString& program, BaselineFleet& copy) {
  QSaveFile marker(MarkerPath(folder));
  // QSaveFile writes aside and renames on commit, so a cut-short write leaves no matching marker;
  // a failure only sets error and keeps url, so this run still uses the copy.
  if (!marker.open(QIODevice::WriteOnly) || marker.write(MarkerText(fleet, program)) < 0 || !marker.commit())
    copy.error = QStringLiteral("cannot write %1 (the copy will be made again next time)").arg(MarkerPath(folder));
}

// The old desk makes its schema in the empty database at url: started once
// and stopped.  The reason when it did not start.
std::optional<QString> MakeSchema(const QString& url, const QString& program) {
  // Starting the old desk on the empty database is what creates its schema; it is stopped before
  // this code connects to copy rows.
  desk::test::DeskServer server(url, {}, program);
  if (!server.ok()) return QStringLiteral("the old desk did not start on %1: %2").arg(url, QString::fromUtf8(server.error()).trimmed());
  server.terminate();
  return std::nullopt;
}

// The names of table's columns, in their order, as query lists them (one a row, the name in column nameAt).
QStringList Columns(QSqlQuery& query, int nameAt) {
  QStringList names;
  while (query.next()) names += query.value(nameAt).toString();
  return names;
}

template <typename Work>
std::optional<QString> WithConnection(const QString& url, Work work) {
  QString error;
  const std::optional<desk::DatabaseUrl> parsed = desk::ParseDatabaseUrl(url, &error);
  if (!parsed) return error;
  try {
    const std::unique_ptr<desk::SqlDialect> dialect = desk::DialectFor(parsed->kind);
    desk::SqlConnection connection(*parsed, *dialect);
    return work(connection);
  } catch (const desk::StoreFailure& failure) {
    return QString::fromUtf8(failure.what());
  }
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

BaselineFleet Failed(BaselineFleet copy, const QString& why) {
  // Keeps reused and any copySeconds but clears url, so callers can tell failure by an empty url.
  copy.error = QStringLiteral("no fleet for the old desk: ") + why;
  copy.url.clear();
  return copy;
}

}  // namespace

BaselineFleet BaselineSqliteFleet(const QString& folder, const FilledFleet& fleet, const QString& program) {
  BaselineFleet copy;
  const QString file = folder + QStringLiteral("/baseline.sqlite");
  copy.url = QStringLiteral("sqlite:") + file;
  copy.reused = CopyIsCurrent(folder, fleet, program);
  if (copy.reused) return copy;
  const auto start = Clock::now();
  // The marker goes first, so a copy that fails halfway is never taken for current on the next
  // run.
  QFile::remove(MarkerPath(folder));
  // Removes the file and its WAL, shared-memory and rollback-journal siblings, so SQLite starts on
  // an empty database with no leftover pages.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(file + QLatin1String(suffix));
  if (const std::optional<QString> failed = MakeSchema(copy.url, program)) return Failed(copy, *failed);
  // Strips the "sqlite:" prefix from the fleet's url to get its file path.
  QString fleetFile = fleet.url.mid(int(qstrlen("sqlite:")));
  // Doubles single quotes so the path stays one SQL string literal: o'k becomes o''k inside
  // ATTACH.
  fleetFile.replace(QLatin1Char('\''), QStringLiteral("''"));
  const std::optional<QString> failed = WithConnection(copy.url, [&](const desk::SqlConnection& connection) -> std::optional<QString> {
    connection.execute(QStringLiteral("ATTACH DATABASE '%1' AS fleet").arg(fleetFile));
    // Both tables are copied in one transaction.
    connection.execute(QStringLiteral("BEGIN"));
    for (const QString& table : kFleetTables) {
      QSqlQuery info(connection.database());
      // Reads the column names from main, the old desk's schema, so fleet columns the old schema
      // lacks are left out.
      if (!info.exec(QStringLiteral("PRAGMA main.table_info(%1)").arg(table))) return QStringLiteral("no table %1").arg(table);
      const QString columns = Columns(info, 1).join(QLatin1Char(','));
      // The same list %2 names both target and source columns, so values go by name in main's
      // column order.
      connection.execute(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM fleet.%1").arg(table, columns));
    }
    connection.execute(QStringLiteral("COMMIT"));
    connection.execute(QStringLiteral("DETACH DATABASE fleet"));
    connection.execute(QStringLiteral("ANALYZE"));
    // TRUNCATE folds the WAL into the main file and empties it, so baseline.sqlite alone holds the
    // copy.
    connection.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return std::nullopt;
  });
  if (failed) return Failed(copy, *failed);
  // The time covers making the schema as well as copying.
  copy.copySeconds = SecondsSince(start);
  WriteMarker(folder, fleet, program, copy);
  return copy;
}

BaselineFleet BaselinePostgresFleet(KeptPostgresCluster& cluster, const QString& folder, const FilledFleet& fleet,
                                    const QString& program) {
  BaselineFleet copy;
  const QString database = QStringLiteral("desk_baseline");
  copy.url = cluster.url(database);
  copy.reused = CopyIsCurrent(folder, fleet, program);
  if (copy.reused) return copy;
  const auto start = Clock::now();
  QFile::remove(MarkerPath(folder));
  // Drops any earlier desk_baseline and creates it empty, so no rows from a stale copy remain.
  if (!cluster.recreateDatabase(database)) return Failed(copy, cluster.whyNot());
  if (const std::optional<QString> failed = MakeSchema(copy.url, program)) return Failed(copy, *failed);
  // Column lists are gathered on one connection; the rows then move through psql processes, and
  // columns[t] belongs to kFleetTables[t].
  std::vector<QStringList> columns;
  const std::optional<QString> failed = WithConnection(copy.url, [&](const desk::SqlConnection& connection) -> std::optional<QString> {
    for (const QString& table : kFleetTables) {
      QSqlQuery info(connection.database());
      info.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                  "WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position"));
      info.addBindValue(table);
      if (!info.exec()) return QStringLiteral("cannot list the columns of %1").arg(table);
      columns.push_back(Columns(info, 0));
    }
    return std::nullopt;
  });
  if (failed) return Failed(copy, *failed);
  // Copies from "desk", the fleet's database in the same cluster, into desk_baseline, one table at
  // a time.
  for (size_t t = 0; t < columns.size(); ++t)
    if (!cluster.copyRows(QStringLiteral("desk"), database, kFleetTables[qsizetype(t)], columns[t]))
      return Failed(copy, cluster.whyNot());
  // As the fill leaves the fleet: the next id after the last, vacuumed and analysed.
  const std::optional<QString> finished = WithConnection(copy.url, [](const desk::SqlConnection& connection) -> std::optional<QString> {
    // COPY writes ids directly without advancing the id sequence; setting it to the largest copied
    // id makes the next insert get that id plus one.
    connection.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('records', 'id'), (SELECT MAX(id) FROM records))"));
    connection.execute(QStringLiteral("VACUUM (ANALYZE)"));
    return std::nullopt;
  });
  if (finished) return Failed(copy, *finished);
  copy.copySeconds = SecondsSince(start);
  WriteMarker(folder, fleet, program, copy);
  return copy;
}

}  // namespace pralix::bench
