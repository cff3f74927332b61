/*
 * Writes dealer and scope rows straight into a desk database with plain SQL. Each call goes
 * through Run, which opens its own connection from the URL and lets it go when Run returns.
 * Timestamps are the wall clock in milliseconds since the epoch.
 */
#include "support/dealer_rows.h"

#include <QDateTime>
#include <QVariantList>

#include "store/database_url.h"
#include "store/desk_store.h"
#include "store/sql_connection.h"

namespace pralix::desk::test {
namespace {

// values bind in order to the statement's ? placeholders; a URL that does not parse throws
// StoreFailure with the parser's message.
void Run(const QString& databaseUrl, const QString& statement, const QVariantList& values) {
  QString error;
  const std::optional<DatabaseUrl> url = ParseDatabaseUrl(databaseUrl, &error);
  if (!url) throw StoreFailure(error);
  const std::unique_ptr<SqlDialect> dialect = DialectFor(url->kind);
  const SqlConnection connection(*url, *dialect);
  QSqlQuery query(connection.database());
  Prepare(query, statement);
  for (const QVariant& value : values) query.addBindValue(value);
  Execute(query);
}

qlonglong Now() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

void AddDealerRow(const QString& databaseUrl, const QString& code, const QString& name) {
  Run(databaseUrl, QStringLiteral("INSERT INTO dealers (code, name, created_at) VALUES (?, ?, ?)"), {code, name, Now()});
}

void AssignPrinterRow(const QString& databaseUrl, const QString& ibfm, const QString& dealer) {
  // The upsert keeps one printer_dealers row per ibfm: a second assignment replaces dealer and
  // source but keeps the first assigned_at.
  Run(databaseUrl,
      QStringLiteral("INSERT INTO printer_dealers (ibfm, dealer, source, assigned_at) VALUES (?, ?, 'assigned', ?)"
                     " ON CONFLICT (ibfm) DO UPDATE SET dealer = excluded.dealer, source = excluded.source"),
      {ibfm, dealer, Now()});
  // A printer not yet seen has no printers row, so this updates nothing and only printer_dealers
  // records the dealer.
  Run(databaseUrl, QStringLiteral("UPDATE printers SET dealer = ? WHERE ibfm = ?"), {dealer, ibfm});
}

void SetUserScope(const QString& databaseUrl, const QString& user, const AccessScope& scope) {
  // Role and dealer are both overwritten; a user name that is not in the table changes no row, and
  // this raises no error.
  Run(databaseUrl, QStringLiteral("UPDATE users SET role = ?, dealer = ? WHERE name = ?"),
      {RoleName(scope.role), TextOrNull(scope.dealer.isEmpty() ? QString() : scope.dealer), user});
}

void SetTokenDealer(const QString& databaseUrl, const QString& token, const QString& dealer) {
  Run(databaseUrl, QStringLiteral("UPDATE api_tokens SET dealer = ? WHERE name = ?"),
      {TextOrNull(dealer.isEmpty() ? QString() : dealer), token});
}

}  // namespace pralix::desk::test
