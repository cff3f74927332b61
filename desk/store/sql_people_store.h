/*
 * Each change takes an AuditEntry that is written in the same transaction as the change. Each
 * reports through bool or AddOutcome whether its row existed or could be added. Reads return
 * nullopt or an empty vector when nothing matches.
 */
#pragma once
// The people store over Qt SQL, on SQLite or PostgreSQL alike; every value
// is bound.

#include <QSqlQuery>
#include <QVariantList>
#include <memory>

#include "store/people_store.h"
#include "store/sql_connection.h"
#include "store/sql_dialect.h"

namespace pralix::desk {

class SqlPeopleStore : public PeopleStore {
 public:
  // The connection's schema must be current (MigrateSchema).
  SqlPeopleStore(std::unique_ptr<SqlDialect> dialect, std::unique_ptr<SqlConnection> connection);

  std::vector<PersonEntry> people(const std::optional<QString>& dealer) override;
  std::optional<PersonEntry> person(const QString& name) override;
  std::optional<QByteArray> passwordHash(const QString& name) override;
  // unusableHash is stored as the password until the link is used; the link is issued in the same
  // transaction.
  AddOutcome addPerson(const PersonEntry& person, const QByteArray& unusableHash, const NewLink& link,
                       const AuditEntry& note) override;
  bool setDisabled(const QString& name, bool disabled, const AuditEntry& note) override;
  bool setRole(const QString& name, Role role, const AuditEntry& note) override;
  bool removePerson(const QString& name, const AuditEntry& note) override;
  bool resetPassword(const QString& name, const QByteArray& unusableHash, const NewLink& link,
                     const AuditEntry& note) override;
  // keepSessionHash names the one session that survives; all others end.
  bool changePassword(const QString& name, const QByteArray& passwordHash, const QByteArray& keepSessionHash,
                      const AuditEntry& note) override;

  // Only looks the link up; useLink is what marks it used.
  std::optional<OneTimeLinkEntry> link(const QByteArray& tokenHash) override;
  std::optional<QString> useLink(const QByteArray& tokenHash, const QByteArray& passwordHash, qint64 nowMs,
                                 const AuditEntry& note) override;

  std::vector<ManagedToken> tokens(const std::optional<QString>& dealer) override;
  std::optional<ManagedToken> token(const QString& name) override;
  AddOutcome addToken(const QString& name, const QString& dealer, const QByteArray& tokenHash, qint64 nowMs,
                      const AuditEntry& note) override;
  bool removeToken(const QString& name, const AuditEntry& note) override;

  std::vector<DealerName> dealers() override;

 private:
  // Called inside the add transactions, so the check and the insert that follows see the same
  // state.
  bool dealerExists(const QString& code);
  void addLink(const QString& user, const NewLink& link);
  // The change's audit entry, inside its transaction.
  void write(const AuditEntry& note);

  // Supplies the statement each write transaction begins with.
  std::unique_ptr<SqlDialect> dialect_;
  // Every query, transaction and audit append runs on this one connection.
  std::unique_ptr<SqlConnection> connection_;
};

}  // namespace pralix::desk
