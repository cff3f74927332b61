/*
 * Declares SqlAccountStore, the SQL-backed AccountStore for user accounts, login sessions, login
 * counts, a shared secret, API tokens and TOTP secrets, all on one dialect and connection that it
 * owns from construction on. Sessions and tokens are looked up by a hash of their value, while
 * users, tokens and TOTP entries are addressed by name. The calls that take an AuditEntry note
 * (adding a user with a role, setting or removing TOTP) take it together with the change, and
 * noteUnderUsersDealer is the shared step that files such a note inside the transaction the caller
 * already holds.
 */
#pragma once
// The account store over Qt SQL, on SQLite or PostgreSQL alike, with the
// same connection handling and dialects as the record store; every value is
// bound.

#include <QSqlQuery>
#include <QVariantList>
#include <memory>

#include "store/account_store.h"
#include "store/sql_connection.h"
#include "store/sql_dialect.h"

namespace pralix::desk {

class SqlAccountStore : public AccountStore {
 public:
  // The connection's schema must be current (MigrateSchema).
  SqlAccountStore(std::unique_ptr<SqlDialect> dialect, std::unique_ptr<SqlConnection> connection);

  bool addUser(const QString& name, const QByteArray& passwordHash, qint64 nowMs) override;
  UserAdding addUserWithRole(const QString& name, const QByteArray& passwordHash, const AccessScope& scope,
                             qint64 nowMs, const AuditEntry& note) override;
  bool removeUser(const QString& name) override;
  std::vector<UserEntry> users() override;
  std::optional<QByteArray> passwordHashOf(const QString& name) override;

  // Sessions are added, read, touched and removed by the same idHash key.
  void addSession(const QByteArray& idHash, const QString& user, const QByteArray& csrfToken, qint64 nowMs) override;
  std::optional<SessionEntry> session(const QByteArray& idHash) override;
  void touchSession(const QByteArray& idHash, qint64 nowMs) override;
  void removeSession(const QByteArray& idHash) override;
  void removeSessionsBefore(qint64 createdBefore, qint64 usedBefore) override;

  void changeLoginCounts(const QString& account, const QString& clientAddress, qint64 forgetBefore,
                         const LoginCountsChange& change) override;
  QByteArray sharedSecret(const QString& name, const QByteArray& candidate, qint64 nowMs) override;

  bool addToken(const QString& name, const QByteArray& tokenHash, qint64 nowMs) override;
  bool removeToken(const QString& name) override;
  std::vector<TokenEntry> tokens() override;
  std::optional<TokenEntry> tokenByHash(const QByteArray& tokenHash) override;
  void touchToken(const QString& name, qint64 nowMs) override;

  std::optional<TotpEntry> totpOf(const QString& name) override;
  bool setTotp(const QString& name, const QByteArray& secret, std::optional<qint64> takenStep,
               const AuditEntry& note) override;
  bool removeTotp(const QString& name, const AuditEntry& note) override;
  bool takeTotpStep(const QString& name, const QByteArray& secret, qint64 step) override;

 private:
  AttemptCount countOf(const QString& tableAndCondition, const QVariantList& values);
  // Appends note for the user, under their dealer, within the caller's transaction.
  void noteUnderUsersDealer(const QString& name, const AuditEntry& note);

  // Declared before connection_, so it is destroyed after it: the connection is closed before the
  // dialect it was set up with goes away.
  std::unique_ptr<SqlDialect> dialect_;
  std::unique_ptr<SqlConnection> connection_;
};

}  // namespace pralix::desk
