#include "desk_load/baseline_fleet.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <chrono>
#include <optional>

#include "store/database_url.h"
#include "store/desk_store.h"
#include "store/sql_connection.h"
#include "store/sql_dialect.h"

namespace pralix::bench {
namespace {

using Clock = std::chrono::steady_clock;

QString MarkerPath(const QString& folder) { return folder + QStringLiteral("/baseline-copied"); }

// The copy is the fleet's when the marker holds the fill's own report.
bool CopyIsCurrent(const QString& folder, const FilledFleet& fleet) {
  QFile marker(MarkerPath(folder));
  return fleet.reused && marker.open(QIODevice::ReadOnly) && QString::fromUtf8(marker.readAll()).trimmed() == fleet.fillReport;
}

void WriteMarker(const QString& folder, const FilledFleet& fleet, BaselineFleet& copy) {
  QSaveFile marker(MarkerPath(folder));
  if (!marker.open(QIODevice::WriteOnly) || marker.write(fleet.fillReport.toUtf8() + '\n') < 0 || !marker.commit())
    copy.error = QStringLiteral("cannot write %1 (the copy will be made again next time)").arg(MarkerPath(folder));
}

// Runs statement on the database at url with the desk's own connection;
// the failure's message, or nothing.
std::optional<QString> Execute(const QString& url, const QString& statement) {
  QString error;
  const std::optional<desk::DatabaseUrl> parsed = desk::ParseDatabaseUrl(url, &error);
  if (!parsed) return error;
  try {
    const std::unique_ptr<desk::SqlDialect> dialect = desk::DialectFor(parsed->kind);
    desk::SqlConnection connection(*parsed, *dialect);
    connection.execute(statement);
  } catch (const desk::StoreFailure& failure) {
    return QString::fromUtf8(failure.what());
  }
  return std::nullopt;
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

BaselineFleet BaselineSqliteFleet(const QString& folder, const FilledFleet& fleet) {
  BaselineFleet copy;
  const QString file = folder + QStringLiteral("/baseline.sqlite");
  copy.url = QStringLiteral("sqlite:") + file;
  copy.reused = CopyIsCurrent(folder, fleet);
  if (copy.reused) return copy;
  const auto start = Clock::now();
  QFile::remove(MarkerPath(folder));
  const QString partial = file + QStringLiteral(".partial");
  for (const QString& path : {file, partial})
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
  // VACUUM INTO: a consistent copy of what is committed, the write-ahead log's pages with it.
  QString quoted = partial;
  quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
  if (const std::optional<QString> failed = Execute(fleet.url, QStringLiteral("VACUUM INTO '%1'").arg(quoted))) {
    copy.error = QStringLiteral("cannot copy the fleet for the old desk: ") + *failed;
    copy.url.clear();
    return copy;
  }
  if (!QFile::rename(partial, file)) {
    copy.error = QStringLiteral("cannot rename %1").arg(partial);
    copy.url.clear();
    return copy;
  }
  copy.copySeconds = SecondsSince(start);
  WriteMarker(folder, fleet, copy);
  return copy;
}

BaselineFleet BaselinePostgresFleet(KeptPostgresCluster& cluster, const QString& folder, const FilledFleet& fleet) {
  BaselineFleet copy;
  const QString database = QStringLiteral("desk_baseline");
  copy.url = cluster.url(database);
  copy.reused = CopyIsCurrent(folder, fleet);
  if (copy.reused) return copy;
  const auto start = Clock::now();
  QFile::remove(MarkerPath(folder));
  if (!cluster.copyDatabase(QStringLiteral("desk"), database)) {
    copy.error = cluster.whyNot();
    copy.url.clear();
    return copy;
  }
  copy.copySeconds = SecondsSince(start);
  WriteMarker(folder, fleet, copy);
  return copy;
}

std::unique_ptr<desk::test::DeskServer> StartOnOwnSchema(const QString& url, const QString& program, QString* error) {
  auto server = std::make_unique<desk::test::DeskServer>(url, QStringList{}, program);
  if (server->ok()) return server;
  const QString why = QString::fromUtf8(server->error()).trimmed();
  static const QRegularExpression newer(QStringLiteral("newer than this pralix-desk knows \\((\\d+)\\)"));
  const QRegularExpressionMatch match = newer.match(why);
  if (!match.hasMatch()) {
    *error = why;
    return nullptr;
  }
  const QString setBack = QStringLiteral("DELETE FROM schema_migrations WHERE version > %1").arg(match.captured(1).toInt());
  if (const std::optional<QString> failed = Execute(url, setBack)) {
    *error = QStringLiteral("cannot set the copy's schema back: ") + *failed;
    return nullptr;
  }
  server = std::make_unique<desk::test::DeskServer>(url, QStringList{}, program);
  if (server->ok()) return server;
  *error = QString::fromUtf8(server->error()).trimmed();
  return nullptr;
}

}  // namespace pralix::bench
