/*
 * Implements AccountStore over SQL for users, sessions, login counts, shared secrets, API tokens
 * and second-factor secrets. Each method runs its statements through RunQuery on the one
 * connection; those that change more than one row or write an audit entry wrap their work in
 * InWriteTransaction, so the change and its note are kept or lost together. Byte strings such as
 * hashes and secrets are stored as Latin-1 text and read back the same way. Insert-or-skip
 * statements use ON CONFLICT DO NOTHING, and the affected-row count tells the caller whether a row
 * was new.
 */
#include "store/sql_account_store.h"

#include <QVariant>

#include "store/sql_audit_log.h"

namespace pralix::desk {
namespace {

// Binds as qlonglong so 64-bit millisecond times keep their full range.
QVariant Int64(qint64 value) { return QVariant(qlonglong(value)); }

// A NULL column, such as a token never used, reads as no value rather than 0.
std::optional<qint64> OptionalInt64(const QVariant& value) {
  if (value.isNull()) return std::nullopt;
  return value.toLongLong();
}

// A user's scope from its role and dealer columns.  A role this desk does
// not know reads as a technician's: it sees its dealer's printers at most.
AccessScope UserScope(const QVariant& role, const QVariant& dealer) {
  // A NULL dealer column reads as an empty dealer string.
  return {ParseRole(role.toString()).value_or(Role::Technician), dealer.toString()};
}

// A token with a dealer sees what that dealer's technicians see.
AccessScope TokenScope(const QVariant& dealer) {
  // A NULL dealer means the token is not tied to a dealer and gets the admin scope.
  return dealer.isNull() ? AccessScope::admin() : AccessScope::ofDealer(Role::Technician, dealer.toString());
}

}  // namespace

SqlAccountStore::SqlAccountStore(std::unique_ptr<SqlDialect> dialect, std::unique_ptr<SqlConnection> connection)
    : dialect_(std::move(dialect)), connection_(std::move(connection)) {}

bool SqlAccountStore::addUser(const QString& name, const QByteArray& passwordHash, qint64 nowMs) {
  const QSqlQuery insert =
      RunQuery(*connection_,
               QStringLiteral("INSERT INTO users (name, password_hash, created_at) VALUES (?, ?, ?)"
                              " ON CONFLICT (name) DO NOTHING"),
               {Text(name), QString::fromLatin1(passwordHash), Int64(nowMs)});
  // A taken name inserts nothing, so the count is 0 and false comes back.
  return insert.numRowsAffected() == 1;
}

UserAdding SqlAccountStore::addUserWithRole(const QString& name, const QByteArray& passwordHash,
                                            const AccessScope& scope, qint64 nowMs, const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    // An empty dealer skips the check; otherwise the dealer's code must already exist.
    if (!scope.dealer.isEmpty() &&
        !RunQuery(*connection_, QStringLiteral("SELECT 1 FROM dealers WHERE code = ?"), {Text(scope.dealer)}).next())
      return UserAdding::NoSuchDealer;
    const QSqlQuery insert =
        RunQuery(*connection_,
                 QStringLiteral("INSERT INTO users (name, password_hash, created_at, role, dealer)"
                                " VALUES (?, ?, ?, ?, ?) ON CONFLICT (name) DO NOTHING"),
                 {Text(name), QString::fromLatin1(passwordHash), Int64(nowMs), RoleName(scope.role),
                  TextOrNull(scope.dealer.isEmpty() ? QString() : scope.dealer)});
    if (insert.numRowsAffected() != 1) return UserAdding::NameTaken;
    // Appended inside the same transaction, so an entry exists only for a user actually added.
    SqlAuditLog(*connection_).append(note);
    return UserAdding::Added;
  });
}

bool SqlAccountStore::removeUser(const QString& name) {
  // The foreign key cascades too; deleting the sessions first says so here.
  return InWriteTransaction(*connection_, *dialect_, [&] {
    RunQuery(*connection_,
             QStringLiteral("DELETE FROM sessions WHERE user_id IN (SELECT id FROM users WHERE name = ?)"),
             {Text(name)});
    // True only when exactly one user of that name was deleted; an unknown name gives false.
    return RunQuery(*connection_, QStringLiteral("DELETE FROM users WHERE name = ?"), {Text(name)}).numRowsAffected() ==
           1;
  });
}

std::vector<UserEntry> SqlAccountStore::users() {
  QSqlQuery query = RunQuery(*connection_,
                             QStringLiteral("SELECT name, created_at, role, dealer, disabled, totp_secret IS NOT NULL"
                                            " FROM users ORDER BY name"),
                             {});
  std::vector<UserEntry> users;
  while (query.next())
    users.push_back({query.value(0).toString(), query.value(1).toLongLong(), UserScope(query.value(2), query.value(3)),
                     query.value(4).toInt() != 0, query.value(5).toBool()});
  return users;
}

std::optional<QByteArray> SqlAccountStore::passwordHashOf(const QString& name) {
  // A disabled person signs in as no one: the stand-in hash, the same answer.
  QSqlQuery query = RunQuery(
      *connection_, QStringLiteral("SELECT password_hash FROM users WHERE name = ? AND disabled = 0"), {Text(name)});
  if (!query.next()) return std::nullopt;
  // Converted back from the Latin-1 text it was stored as.
  return query.value(0).toString().toLatin1();
}

void SqlAccountStore::addSession(const QByteArray& idHash, const QString& user, const QByteArray& csrfToken,
                                 qint64 nowMs) {
  // The INSERT ... SELECT takes the user's id by name, so an unknown name inserts no row and the
  // count below is 0.
  const QSqlQuery insert =
      RunQuery(*connection_,
               QStringLiteral("INSERT INTO sessions (id_hash, user_id, csrf_token, created_at, last_used_at)"
                              " SELECT ?, id, ?, ?, ? FROM users WHERE name = ?"),
               {QString::fromLatin1(idHash), QString::fromLatin1(csrfToken), Int64(nowMs), Int64(nowMs), Text(user)});
  if (insert.numRowsAffected() != 1) throw StoreFailure(QStringLiteral("no user %1 to start a session for").arg(user));
}

std::optional<SessionEntry> SqlAccountStore::session(const QByteArray& idHash) {
  QSqlQuery query =
      RunQuery(*connection_,
               QStringLiteral("SELECT users.name, sessions.csrf_token, sessions.created_at, sessions.last_used_at,"
                              " users.role, users.dealer"
                              " FROM sessions JOIN users ON users.id = sessions.user_id"
                              " WHERE sessions.id_hash = ? AND users.disabled = 0"),
               {QString::fromLatin1(idHash)});
  if (!query.next()) return std::nullopt;
  return SessionEntry{query.value(0).toString(), query.value(1).toString().toLatin1(), query.value(2).toLongLong(),
                      query.value(3).toLongLong(), UserScope(query.value(4), query.value(5))};
}

void SqlAccountStore::touchSession(const QByteArray& idHash, qint64 nowMs) {
  // The last_used_at < now condition only moves the time forward: a call carrying an older time
  // than one already written changes nothing.
  RunQuery(*connection_, QStringLiteral("UPDATE sessions SET last_used_at = ? WHERE id_hash = ? AND last_used_at < ?"),
           {Int64(nowMs), QString::fromLatin1(idHash), Int64(nowMs)});
}

void SqlAccountStore::removeSession(const QByteArray& idHash) {
  RunQuery(*connection_, QStringLiteral("DELETE FROM sessions WHERE id_hash = ?"), {QString::fromLatin1(idHash)});
}

void SqlAccountStore::removeSessionsBefore(qint64 createdBefore, qint64 usedBefore) {
  // Either limit removes a session: one created before createdBefore goes even if used just now,
  // and one idle since before usedBefore goes however young it is.
  RunQuery(*connection_, QStringLiteral("DELETE FROM sessions WHERE created_at < ? OR last_used_at < ?"),
           {Int64(createdBefore), Int64(usedBefore)});
}

void SqlAccountStore::changeLoginCounts(const QString& account, const QString& clientAddress, qint64 forgetBefore,
                                        const LoginCountsChange& change) {
  InWriteTransaction(*connection_, *dialect_, [&] {
    // The turn: on PostgreSQL this row's lock makes the desks change the
    // counts one at a time (SQLite's write lock already does), so no two
    // read the same count and both go ahead.  Everything below runs after it.
    RunQuery(*connection_, QStringLiteral("UPDATE login_counts_turn SET id = id"), {});
    // Old rows are deleted before the counts are read, so an attempt older than forgetBefore
    // counts as no attempt at all.
    RunQuery(*connection_, QStringLiteral("DELETE FROM login_counts_by_account WHERE last_attempt_at < ?"),
             {Int64(forgetBefore)});
    RunQuery(*connection_, QStringLiteral("DELETE FROM login_counts_by_address WHERE last_attempt_at < ?"),
             {Int64(forgetBefore)});
    const LoginCounts before{
        countOf(QStringLiteral("login_counts_by_account WHERE account = ? AND client_address = ?"),
                {Text(account), Text(clientAddress)}),
        countOf(QStringLiteral("login_counts_by_address WHERE client_address = ?"), {Text(clientAddress)})};
    // change sees the counts as they stand after the turn is taken; returning nothing or the same
    // counts writes nothing.
    const std::optional<LoginCounts> after = change(before);
    if (!after || *after == before) return true;
    // An emptied per-account count is deleted rather than stored as zero.
    if (after->accountAtAddress == AttemptCount{}) {
      RunQuery(*connection_,
               QStringLiteral("DELETE FROM login_counts_by_account WHERE account = ? AND client_address = ?"),
               {Text(account), Text(clientAddress)});
    } else {
      RunQuery(*connection_,
               QStringLiteral("INSERT INTO login_counts_by_account (account, client_address, attempts, last_attempt_at)"
                              " VALUES (?, ?, ?, ?) ON CONFLICT (account, client_address) DO UPDATE"
                              " SET attempts = excluded.attempts, last_attempt_at = excluded.last_attempt_at"),
               {Text(account), Text(clientAddress), after->accountAtAddress.attempts,
                Int64(after->accountAtAddress.lastAttemptMs)});
    }
    RunQuery(*connection_,
             QStringLiteral("INSERT INTO login_counts_by_address (client_address, attempts, last_attempt_at)"
                            " VALUES (?, ?, ?) ON CONFLICT (client_address) DO UPDATE"
                            " SET attempts = excluded.attempts, last_attempt_at = excluded.last_attempt_at"),
             {Text(clientAddress), after->address.attempts, Int64(after->address.lastAttemptMs)});
    return true;
  });
}

AttemptCount SqlAccountStore::countOf(const QString& tableAndCondition, const QVariantList& values) {
  // tableAndCondition is one of two texts this file passes, never a value.
  QSqlQuery query =
      RunQuery(*connection_, QStringLiteral("SELECT attempts, last_attempt_at FROM ") + tableAndCondition, values);
  // No row reads as an empty count.
  if (!query.next()) return AttemptCount{};
  return AttemptCount{query.value(0).toInt(), query.value(1).toLongLong()};
}

// The first desk to call stores its candidate; every later call, from any desk, gets that stored
// value back and its own candidate is dropped.
QByteArray SqlAccountStore::sharedSecret(const QString& name, const QByteArray& candidate, qint64 nowMs) {
  RunQuery(*connection_,
           QStringLiteral(
               "INSERT INTO desk_secrets (name, secret, created_at) VALUES (?, ?, ?) ON CONFLICT (name) DO NOTHING"),
           {Text(name), QString::fromLatin1(candidate), Int64(nowMs)});
  QSqlQuery query =
      RunQuery(*connection_, QStringLiteral("SELECT secret FROM desk_secrets WHERE name = ?"), {Text(name)});
  // Only reached if the row is still absent after the insert.
  if (!query.next()) throw StoreFailure(QStringLiteral("the desk's secret %1 is not in the database").arg(name));
  return query.value(0).toString().toLatin1();
}

bool SqlAccountStore::addToken(const QString& name, const QByteArray& tokenHash, qint64 nowMs) {
  const QSqlQuery insert =
      RunQuery(*connection_,
               QStringLiteral("INSERT INTO api_tokens (name, token_hash, created_at) VALUES (?, ?, ?)"
                              " ON CONFLICT (name) DO NOTHING"),
               {Text(name), QString::fromLatin1(tokenHash), Int64(nowMs)});
  // A taken name inserts nothing and returns false.
  return insert.numRowsAffected() == 1;
}

bool SqlAccountStore::removeToken(const QString& name) {
  return RunQuery(*connection_, QStringLiteral("DELETE FROM api_tokens WHERE name = ?"), {Text(name)})
             .numRowsAffected() == 1;
}

std::vector<TokenEntry> SqlAccountStore::tokens() {
  QSqlQuery query = RunQuery(
      *connection_, QStringLiteral("SELECT name, created_at, last_used_at, dealer FROM api_tokens ORDER BY name"), {});
  std::vector<TokenEntry> tokens;
  while (query.next())
    tokens.push_back({query.value(0).toString(), query.value(1).toLongLong(), OptionalInt64(query.value(2)),
                      TokenScope(query.value(3))});
  return tokens;
}

std::optional<TokenEntry> SqlAccountStore::tokenByHash(const QByteArray& tokenHash) {
  QSqlQuery query =
      RunQuery(*connection_,
               QStringLiteral("SELECT name, created_at, last_used_at, dealer FROM api_tokens WHERE token_hash = ?"),
               {QString::fromLatin1(tokenHash)});
  if (!query.next()) return std::nullopt;
  return TokenEntry{query.value(0).toString(), query.value(1).toLongLong(), OptionalInt64(query.value(2)),
                    TokenScope(query.value(3))};
}

void SqlAccountStore::touchToken(const QString& name, qint64 nowMs) {
  RunQuery(*connection_, QStringLiteral("UPDATE api_tokens SET last_used_at = ? WHERE name = ?"),
           {Int64(nowMs), Text(name)});
}

std::optional<TotpEntry> SqlAccountStore::totpOf(const QString& name) {
  QSqlQuery query = RunQuery(*connection_,
                             QStringLiteral("SELECT totp_secret, totp_last_step FROM users"
                                            " WHERE name = ? AND totp_secret IS NOT NULL"),
                             {Text(name)});
  if (!query.next()) return std::nullopt;
  // totp_last_step is NULL until a step has been taken.
  return TotpEntry{query.value(0).toString().toLatin1(), OptionalInt64(query.value(1))};
}

bool SqlAccountStore::setTotp(const QString& name, const QByteArray& secret, std::optional<qint64> takenStep,
                              const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    // takenStep may be empty, which is passed through NumberOrNull so no step counts as taken yet.
    const bool set =
        RunQuery(*connection_, QStringLiteral("UPDATE users SET totp_secret = ?, totp_last_step = ? WHERE name = ?"),
                 {QString::fromLatin1(secret), NumberOrNull(takenStep), Text(name)})
            .numRowsAffected() == 1;
    // The audit entry is written only when a user was updated, inside the same transaction.
    if (set) noteUnderUsersDealer(name, note);
    return set;
  });
}

bool SqlAccountStore::removeTotp(const QString& name, const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    // Only a user who has a secret counts, so removing twice returns false the second time and
    // writes no second audit entry.
    const bool removed = RunQuery(*connection_,
                                  QStringLiteral("UPDATE users SET totp_secret = NULL, totp_last_step = NULL"
                                                 " WHERE name = ? AND totp_secret IS NOT NULL"),
                                  {Text(name)})
                             .numRowsAffected() == 1;
    if (removed) noteUnderUsersDealer(name, note);
    return removed;
  });
}

// The note is copied and given the user's dealer; an unknown user gets an empty dealer.
void SqlAccountStore::noteUnderUsersDealer(const QString& name, const AuditEntry& note) {
  QSqlQuery query = RunQuery(*connection_, QStringLiteral("SELECT dealer FROM users WHERE name = ?"), {Text(name)});
  AuditEntry entry = note;
  entry.dealer = query.next() ? query.value(0).toString() : QString();
  SqlAuditLog(*connection_).append(entry);
}

bool SqlAccountStore::takeTotpStep(const QString& name, const QByteArray& secret, qint64 step) {
  // Acts as a compare-and-set: it succeeds only while the secret is unchanged and the step is
  // newer than the last one taken. With last step 100, step 100 updates nothing and returns false,
  // while step 101 returns true. Of two calls with the same step, only one can see the older
  // value, so a code is accepted at most once.
  return RunQuery(*connection_,
                  QStringLiteral("UPDATE users SET totp_last_step = ? WHERE name = ? AND totp_secret = ?"
                                 " AND (totp_last_step IS NULL OR totp_last_step < ?)"),
                  {Int64(step), Text(name), QString::fromLatin1(secret), Int64(step)})
             .numRowsAffected() == 1;
}

}  // namespace pralix::desk
