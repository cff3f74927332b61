#include "support/desk_database_rig.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

#include "store/database_url.h"
#include "store/sql_connection.h"
#include "store/sql_dialect.h"

namespace pralix::desk::test {

DeskRun RunDeskOn(const QString& databaseUrl, const QStringList& args, const QByteArray& input) {
  QProcess process;
  process.start(QStringLiteral(PRALIX_DESK_BIN), args + QStringList{QStringLiteral("--database"), databaseUrl});
  process.write(input);
  process.closeWriteChannel();
  DeskRun run;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

QStringList SqlRows(const QString& databaseUrl, const QString& sql) {
  QString error;
  const DatabaseUrl url = *ParseDatabaseUrl(databaseUrl, &error);
  SqlConnection connection(url, *DialectFor(url.kind));
  QSqlQuery query(connection.database());
  QStringList rows;
  if (!query.exec(sql)) return {QStringLiteral("failed: ") + sql};
  while (query.next()) {
    QStringList columns;
    for (int i = 0; i < query.record().count(); ++i)
      columns += query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString();
    rows += columns.join(QLatin1Char('|'));
  }
  return rows;
}

QVariant SqlValue(const QString& databaseUrl, const QString& sql) {
  QString error;
  const DatabaseUrl url = *ParseDatabaseUrl(databaseUrl, &error);
  SqlConnection connection(url, *DialectFor(url.kind));
  QSqlQuery query(connection.database());
  return query.exec(sql) && query.next() ? query.value(0) : QVariant();
}

}  // namespace pralix::desk::test
