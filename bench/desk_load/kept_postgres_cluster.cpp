/*
 * Keeps a PostgreSQL cluster in a folder from run to run. The constructor runs initdb only when
 * the folder has no PG_VERSION. It then stops any server still running on that data and starts one
 * on a newly chosen local port, with its socket in the folder; the destructor stops it. Every
 * command goes through run, which passes the binaries, the folder and the postgres-user choice to
 * RunPostgresProgram. A failing step leaves its reason in whyNot_, for callers to read after a
 * false result or an empty url.
 */
#include "desk_load/kept_postgres_cluster.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>

#include "support/postgres_program.h"

namespace pralix::bench {
namespace {

quint16 FreePort() {
  QTcpServer probe;
  // Port 0 lets the system pick a free port; the probe closes when it goes out of scope, freeing
  // that port for the server.
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

}  // namespace

qint64 DiskBytesUnder(const QString& folder) {
  qint64 bytes = 0;
  QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    struct stat info {};
    // Counts allocated 512-byte blocks rather than file lengths, so sparse files count only what
    // they occupy; lstat does not follow symbolic links.
    if (::lstat(QFile::encodeName(files.next()).constData(), &info) == 0) bytes += qint64(info.st_blocks) * 512;
  }
  return bytes;
}

KeptPostgresCluster::KeptPostgresCluster(const QString& folder) : folder_(folder) {
  if (!QFileInfo::exists(binaries_ + QStringLiteral("/initdb"))) {
    whyNot_ = QStringLiteral("PostgreSQL 15 is not installed (no %1/initdb)").arg(binaries_);
    return;
  }
  // When running as root, commands run as the postgres user, and the folder is handed to that user
  // so it can write there.
  asPostgresUser_ = geteuid() == 0;
  QDir().mkpath(folder_);
  if (asPostgresUser_) QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), folder_});
  QString output;
  const QString data = folder_ + QStringLiteral("/data");
  // Existing data is kept; initdb runs only for a fresh folder, with trust authentication for a
  // postgres superuser.
  if (!QFileInfo::exists(data + QStringLiteral("/PG_VERSION")) &&
      !run({QStringLiteral("initdb"), QStringLiteral("-D"), data, QStringLiteral("-A"), QStringLiteral("trust"),
            QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("--no-sync")},
           &output)) {
    whyNot_ = QStringLiteral("initdb failed: ") + output;
    return;
  }
  // A server left running by an earlier run is stopped, so the start below can use the port chosen
  // now.
  if (pgCtl({QStringLiteral("status")}, &output)) pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")}, &output);
  port_ = FreePort();
  // -k puts the Unix socket in the folder, and the server listens only on loopback.
  const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1").arg(port_).arg(folder_);
  if (!pgCtl({QStringLiteral("-o"), options, QStringLiteral("-l"), folder_ + QStringLiteral("/log"), QStringLiteral("-w"),
              QStringLiteral("start")},
             &output)) {
    whyNot_ = QStringLiteral("pg_ctl start failed: ") + output;
    return;
  }
  // Set only after a successful start, so the destructor stops only a server that this object
  // started.
  running_ = true;
}

KeptPostgresCluster::~KeptPostgresCluster() {
  QString output;
  if (running_) pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")}, &output);
}

QString KeptPostgresCluster::url(const QString& database) const {
  return QStringLiteral("postgresql://postgres@127.0.0.1:%1/%2").arg(port_).arg(database);
}

bool KeptPostgresCluster::recreateDatabase(const QString& database) {
  QString output;
  // dropdb's result is ignored; with --if-exists a missing database is not an error.
  run(QStringList{QStringLiteral("dropdb"), QStringLiteral("--if-exists")} + where() + QStringList{database}, &output);
  if (run(QStringList{QStringLiteral("createdb")} + where() + QStringList{database}, &output)) return true;
  whyNot_ = QStringLiteral("createdb failed: ") + output;
  return false;
}

bool KeptPostgresCluster::copyRows(const QString& from, const QString& to, const QString& table, const QStringList& columns) {
  const QString list = columns.join(QLatin1Char(','));
  const QString psql = binaries_ + QStringLiteral("/psql");
  QProcess out, in;
  // out's standard output is piped into in's standard input; in's errors are merged into its
  // output so readAll returns both.
  out.setStandardOutputProcess(&in);
  in.setProcessChannelMode(QProcess::MergedChannels);
  out.start(psql, where() + QStringList{QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"),
                                        QStringLiteral("COPY (SELECT %1 FROM %2) TO STDOUT").arg(list, table), from});
  in.start(psql, where() + QStringList{QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"),
                                       QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, list), to});
  // Waits for the producer first, then the consumer; both must exit normally with code 0.
  const bool outDone = out.waitForFinished(-1) && out.exitStatus() == QProcess::NormalExit && out.exitCode() == 0;
  const bool inDone = in.waitForFinished(-1) && in.exitStatus() == QProcess::NormalExit && in.exitCode() == 0;
  if (outDone && inDone) return true;
  whyNot_ = QStringLiteral("copying %1 failed: %2%3").arg(table, QString::fromUtf8(out.readAllStandardError()),
                                                          QString::fromUtf8(in.readAll()));
  return false;
}

qint64 KeptPostgresCluster::diskBytes() const { return DiskBytesUnder(folder_ + QStringLiteral("/data")); }

qint64 KeptPostgresCluster::databaseBytes(const QString& database) const {
  QString output;
  bool ok = false;
  const QString sql = QStringLiteral("SELECT pg_database_size('%1')").arg(database);
  // -Atc prints only the bare value, unaligned and without headers, from the "postgres"
  // maintenance database.
  if (!run(QStringList{QStringLiteral("psql")} + where() + QStringList{QStringLiteral("-Atc"), sql, QStringLiteral("postgres")}, &output))
    return -1;
  const qint64 bytes = output.toLongLong(&ok);
  // Output that is not a number also gives -1.
  return ok ? bytes : -1;
}

QStringList KeptPostgresCluster::where() const {
  return {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port_), QStringLiteral("-U"),
          QStringLiteral("postgres")};
}

bool KeptPostgresCluster::pgCtl(const QStringList& arguments, QString* output) const {
  return run(QStringList{QStringLiteral("pg_ctl"), QStringLiteral("-D"), folder_ + QStringLiteral("/data")} + arguments, output);
}

bool KeptPostgresCluster::run(const QStringList& command, QString* output) const {
  return desk::test::RunPostgresProgram({binaries_, folder_, asPostgresUser_}, command, 600000, output);
}

}  // namespace pralix::bench
