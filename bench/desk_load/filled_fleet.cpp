/*
 * Fills a desk database once per fleet shape with the fill program and keeps it. Each builder
 * reads a marker file first: non-empty text means an earlier fill finished and the database is
 * reused. Otherwise it clears the SQLite files or recreates the PostgreSQL database and runs Fill.
 * Fill writes the marker only after the program exited normally with code 0. The size on disk is
 * measured either way.
 */
#include "desk_load/filled_fleet.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <chrono>

namespace pralix::bench {
namespace {

const QString kDatabaseName = QStringLiteral("desk");

QString MarkerPath(const QString& folder) { return folder + QStringLiteral("/filled"); }

QString ReadMarker(const QString& folder) {
  QFile marker(MarkerPath(folder));
  return marker.open(QIODevice::ReadOnly) ? QString::fromUtf8(marker.readAll()).trimmed() : QString();
}

// Runs pralix-desk-fill on url (its progress goes to this program's
// standard error) and, when it succeeded, leaves the marker.
void Fill(FilledFleet& fleet, const QString& folder, const FleetSize& size) {
  QProcess fill;
  // The fill's standard error goes straight to ours as progress, while its standard output is kept
  // for the report.
  fill.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const auto start = std::chrono::steady_clock::now();
  QStringList arguments = {QStringLiteral("--database"), fleet.url, QStringLiteral("--printers"), QString::number(size.printers),
                           QStringLiteral("--records"), QString::number(size.records), QStringLiteral("--seed"), QString::number(size.seed)};
  if (size.dealers > 0) arguments << QStringLiteral("--dealers") << QString::number(size.dealers);
  fill.start(QStringLiteral(PRALIX_DESK_FILL_BIN), arguments);
  // -1 waits with no time limit.
  fill.waitForFinished(-1);
  fleet.fillSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fleet.fillReport = QString::fromUtf8(fill.readAllStandardOutput()).trimmed();
  if (fill.exitStatus() != QProcess::NormalExit || fill.exitCode() != 0) {
    fleet.error = QStringLiteral("pralix-desk-fill failed on %1 (exit %2)").arg(fleet.url).arg(fill.exitCode());
    // An empty url is how callers learn the fill failed.
    fleet.url.clear();
    return;
  }
  QSaveFile marker(MarkerPath(folder));
  // The report is written with a trailing newline, which ReadMarker's trim removes again.
  if (!marker.open(QIODevice::WriteOnly) || marker.write(fleet.fillReport.toUtf8() + '\n') < 0 || !marker.commit())
    fleet.error = QStringLiteral("cannot write %1 (the fill will be made again next time)").arg(MarkerPath(folder));
}

}  // namespace

QString FleetSize::key() const {
  // printers 100000, records 2000000, seed 1 and dealers 200 give "p100000-r2000000-s1-d200"; with
  // dealers 0 the suffix is left off.
  const QString key = QStringLiteral("p%1-r%2-s%3").arg(printers).arg(records).arg(seed);
  return dealers > 0 ? key + QStringLiteral("-d%1").arg(dealers) : key;
}

FilledFleet FilledSqliteFleet(const QString& folder, const FleetSize& size) {
  FilledFleet fleet;
  const QString file = folder + QStringLiteral("/desk.sqlite");
  fleet.url = QStringLiteral("sqlite:") + file;
  fleet.fillReport = ReadMarker(folder);
  // A missing, unreadable or blank marker counts as an unfinished fill.
  fleet.reused = !fleet.fillReport.isEmpty();
  if (!fleet.reused) {
    QDir().mkpath(folder);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(file + QLatin1String(suffix));
    Fill(fleet, folder, size);
  }
  // Adds the main file and its WAL; a file that is not there adds 0.
  for (const char* suffix : {"", "-wal"}) fleet.diskBytes += QFile(file + QLatin1String(suffix)).size();
  return fleet;
}

FilledFleet FilledPostgresFleet(KeptPostgresCluster& cluster, const QString& folder, const FleetSize& size) {
  FilledFleet fleet;
  fleet.url = cluster.url(kDatabaseName);
  fleet.fillReport = ReadMarker(folder);
  fleet.reused = !fleet.fillReport.isEmpty();
  if (!fleet.reused) {
    if (!cluster.recreateDatabase(kDatabaseName)) {
      fleet.error = cluster.whyNot();
      fleet.url.clear();
      return fleet;
    }
    Fill(fleet, folder, size);
  }
  // databaseBytes gives -1 when the size cannot be read.
  fleet.diskBytes = cluster.databaseBytes(kDatabaseName);
  return fleet;
}

}  // namespace pralix::bench
