/*
 * Runs the desk binary against a test's database, and reads rows back on a connection the test
 * opens itself from the URL, one per call.
 */
#include "support/desk_database_rig.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "store/database_url.h"
#include "store/desk_store.h"
#include "store/sql_connection.h"
#include "store/sql_dialect.h"

namespace pralix::desk::test {

DeskRun RunDeskOn(const QString& databaseUrl, const QStringList& args, const QByteArray& input) {
  // --database URL goes after the caller's own arguments.
  return RunDesk(args + QStringList{QStringLiteral("--database"), databaseUrl}, QProcessEnvironment::systemEnvironment(), input);
}

QStringList SqlRows(const QString& databaseUrl, const QString& sql, const QString& nullAs) {
  QString error;
  const std::optional<DatabaseUrl> url = ParseDatabaseUrl(databaseUrl, &error);
  // Failures come back as a single "failed: " row rather than an exception, so a test can compare
  // the whole list at once.
  if (!url) return {QStringLiteral("failed: ") + error};
  try {
    SqlConnection connection(*url, *DialectFor(url->kind));
    QSqlQuery query(connection.database());
    if (!query.exec(sql)) return {QStringLiteral("failed: ") + sql};
    QStringList rows;
    while (query.next()) {
      QStringList columns;
      // Each column's text, or nullAs for NULL; e.g. a row (7, NULL) with the default gives
      // "7|NULL".
      for (int i = 0; i < query.record().count(); ++i) columns += query.value(i).isNull() ? nullAs : query.value(i).toString();
      rows += columns.join(QLatin1Char('|'));
    }
    return rows;
  } catch (const StoreFailure& failure) {
    return {QStringLiteral("failed: ") + failure.message()};
  }
}

QVariant SqlValue(const QString& databaseUrl, const QString& sql) {
  QString error;
  const DatabaseUrl url = *ParseDatabaseUrl(databaseUrl, &error);
  SqlConnection connection(url, *DialectFor(url.kind));
  QSqlQuery query(connection.database());
  // A failed statement and an empty result both give an invalid QVariant.
  return query.exec(sql) && query.next() ? query.value(0) : QVariant();
}

}  // namespace pralix::desk::test
