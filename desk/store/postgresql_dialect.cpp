/*
 * Fills Qt's PostgreSQL connection settings from a parsed URL, and turns the desk's two locks into
 * advisory locks that last until the transaction ends.
 */
#include "store/postgresql_dialect.h"

namespace pralix::desk {

void PostgresqlDialect::configure(QSqlDatabase& database, const DatabaseUrl& url) const {
  database.setHostName(url.host);
  database.setPort(url.port);
  database.setUserName(url.user);
  database.setPassword(url.password);
  database.setDatabaseName(url.database);
  // The ten-second connect timeout limits how long an unreachable server can hold up a call.
  database.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=pralix-desk"));
}

QStringList PostgresqlDialect::lockForMigration() const {
  return {QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kMigrationLock)};
}

QStringList PostgresqlDialect::lockPrinterDealers(bool exclusive) const {
  // When exclusive is false, the shared form is used, which many transactions can hold at once but
  // never together with an exclusive holder.
  return {QStringLiteral("SELECT pg_advisory_xact_lock%1(%2)")
              .arg(exclusive ? QString() : QStringLiteral("_shared"))
              .arg(kPrinterDealersLock)};
}

}  // namespace pralix::desk
