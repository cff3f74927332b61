/*
 * Reads and writes users, one-time links, API tokens and dealers on one owned connection, with
 * every value bound. Each change runs its statements inside InWriteTransaction, opened with the
 * dialect's write statement. It decides its result from the row count of its main statement and
 * calls write() last, so the audit note is written only on the path where the change hit its row.
 * Reads run without a transaction of their own. PersonAt and TokenAt read result columns by
 * position, so they depend on the column order in kPersonColumns and kTokenColumns.
 */
#include "store/sql_people_store.h"

#include <QVariant>

#include "store/desk_store.h"
#include "store/sql_audit_log.h"

namespace pralix::desk {
namespace {

// Millisecond timestamps outgrow 32 bits, so the value is bound as a qlonglong variant.
QVariant Int64(qint64 value) { return QVariant(qlonglong(value)); }

// A NULL column gives nullopt and any other value its integer. A link's used_at that is still NULL
// therefore reads as "not used", which is different from a stored 0.
std::optional<qint64> OptionalInt64(const QVariant& value) {
  if (value.isNull()) return std::nullopt;
  return value.toLongLong();
}

// A role the program does not know (written by a later desk, say) gives
// the least a person can have.
Role RoleOf(const QVariant& value) { return ParseRole(value.toString()).value_or(Role::Technician); }

// PersonAt reads these by index 0 to 4, so changing the order here means changing PersonAt too.
const QString kPersonColumns = QStringLiteral("name, role, dealer, disabled, created_at");

// disabled is stored as an integer, and any non-zero value reads as true.
PersonEntry PersonAt(const QSqlQuery& query) {
  return {query.value(0).toString(), RoleOf(query.value(1)), query.value(2).toString(), query.value(3).toInt() != 0,
          query.value(4).toLongLong()};
}

// TokenAt reads these by index. last_used_at, at index 3, may be NULL.
const QString kTokenColumns = QStringLiteral("name, dealer, created_at, last_used_at");

ManagedToken TokenAt(const QSqlQuery& query) {
  return {query.value(0).toString(), query.value(1).toString(), query.value(2).toLongLong(),
          OptionalInt64(query.value(3))};
}

// A subquery that turns a user's name into an id, taking the name as its one bound value at its
// place among the ? marks. For an unknown name it yields NULL, so "user_id = NULL" in a DELETE
// matches no row.
const QString kUserId = QStringLiteral("(SELECT id FROM users WHERE name = ?)");

}  // namespace

SqlPeopleStore::SqlPeopleStore(std::unique_ptr<SqlDialect> dialect, std::unique_ptr<SqlConnection> connection)
    : dialect_(std::move(dialect)), connection_(std::move(connection)) {}

// True when at least one dealer row has the code.
bool SqlPeopleStore::dealerExists(const QString& code) {
  return RunQuery(*connection_, QStringLiteral("SELECT 1 FROM dealers WHERE code = ?"), {Text(code)}).next();
}

// The hash bytes are bound as Latin-1 text, one character per byte, and passwordHash reverses this
// with toLatin1. This is called only from inside the addPerson and resetPassword transactions.
void SqlPeopleStore::addLink(const QString& user, const NewLink& link) {
  RunQuery(*connection_,
           QStringLiteral("INSERT INTO one_time_links (token_hash, user_id, created_at, expires_at) VALUES (?, ") +
               kUserId + QStringLiteral(", ?, ?)"),
           {QString::fromLatin1(link.tokenHash), Text(user), Int64(link.createdMs), Int64(link.expiresMs)});
}

// Runs on the same connection, so the entry joins the transaction already open.
void SqlPeopleStore::write(const AuditEntry& note) { SqlAuditLog(*connection_).append(note); }

// With a dealer, only that dealer's users are returned; a user whose dealer is NULL never matches
// "dealer = ?". Without one, all users are returned. Both are sorted by name.
std::vector<PersonEntry> SqlPeopleStore::people(const std::optional<QString>& dealer) {
  QSqlQuery query =
      dealer ? RunQuery(*connection_,
                        QStringLiteral("SELECT ") + kPersonColumns +
                            QStringLiteral(" FROM users WHERE dealer = ? ORDER BY name"),
                        {Text(*dealer)})
             : RunQuery(*connection_,
                        QStringLiteral("SELECT ") + kPersonColumns + QStringLiteral(" FROM users ORDER BY name"), {});
  std::vector<PersonEntry> people;
  while (query.next()) people.push_back(PersonAt(query));
  return people;
}

std::optional<PersonEntry> SqlPeopleStore::person(const QString& name) {
  QSqlQuery query =
      RunQuery(*connection_, QStringLiteral("SELECT ") + kPersonColumns + QStringLiteral(" FROM users WHERE name = ?"),
               {Text(name)});
  if (!query.next()) return std::nullopt;
  return PersonAt(query);
}

// Returns nullopt only when no user has the name.
std::optional<QByteArray> SqlPeopleStore::passwordHash(const QString& name) {
  QSqlQuery query =
      RunQuery(*connection_, QStringLiteral("SELECT password_hash FROM users WHERE name = ?"), {Text(name)});
  if (!query.next()) return std::nullopt;
  return query.value(0).toString().toLatin1();
}

// The dealer check, the insert, the first link and the note all share one transaction. A new user
// starts with the unusable hash and disabled = 0. An empty dealer skips the check and is handed to
// TextOrNull as a null QString.
AddOutcome SqlPeopleStore::addPerson(const PersonEntry& person, const QByteArray& unusableHash, const NewLink& link,
                                     const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    // The dealer is checked first, so a taken name with an unknown dealer reports NoSuchDealer.
    if (!person.dealer.isEmpty() && !dealerExists(person.dealer)) return AddOutcome::NoSuchDealer;
    const QSqlQuery insert =
        RunQuery(*connection_,
                 QStringLiteral("INSERT INTO users (name, password_hash, created_at, role, dealer, disabled)"
                                " VALUES (?, ?, ?, ?, ?, 0) ON CONFLICT (name) DO NOTHING"),
                 {Text(person.name), QString::fromLatin1(unusableHash), Int64(person.createdMs), RoleName(person.role),
                  TextOrNull(person.dealer.isEmpty() ? QString() : person.dealer)});
    // ON CONFLICT DO NOTHING leaves 0 rows affected instead of raising an error. So 0 means the
    // name exists and 1 means the row was added.
    if (insert.numRowsAffected() != 1) return AddOutcome::NameTaken;
    addLink(person.name, link);
    write(note);
    return AddOutcome::Added;
  });
}

bool SqlPeopleStore::setDisabled(const QString& name, bool disabled, const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    if (RunQuery(*connection_, QStringLiteral("UPDATE users SET disabled = ? WHERE name = ?"),
                 {disabled ? 1 : 0, Text(name)})
            .numRowsAffected() != 1)
      return false;
    // Disabling also ends every session of the user; enabling deletes nothing.
    if (disabled)
      RunQuery(*connection_, QStringLiteral("DELETE FROM sessions WHERE user_id = ") + kUserId, {Text(name)});
    write(note);
    return true;
  });
}

bool SqlPeopleStore::setRole(const QString& name, Role role, const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    if (RunQuery(*connection_, QStringLiteral("UPDATE users SET role = ? WHERE name = ?"), {RoleName(role), Text(name)})
            .numRowsAffected() != 1)
      return false;
    write(note);
    return true;
  });
}

bool SqlPeopleStore::removePerson(const QString& name, const AuditEntry& note) {
  // The foreign keys cascade too; deleting them first says so here.
  return InWriteTransaction(*connection_, *dialect_, [&] {
    RunQuery(*connection_, QStringLiteral("DELETE FROM sessions WHERE user_id = ") + kUserId, {Text(name)});
    RunQuery(*connection_, QStringLiteral("DELETE FROM one_time_links WHERE user_id = ") + kUserId, {Text(name)});
    // Only this delete decides the result. For an unknown name the two deletes before it match
    // nothing, and false is returned.
    if (RunQuery(*connection_, QStringLiteral("DELETE FROM users WHERE name = ?"), {Text(name)}).numRowsAffected() != 1)
      return false;
    write(note);
    return true;
  });
}

// Leaves the user with the unusable hash, no sessions, and exactly one link, the new one, because
// all older links are deleted before addLink.
bool SqlPeopleStore::resetPassword(const QString& name, const QByteArray& unusableHash, const NewLink& link,
                                   const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    if (RunQuery(*connection_, QStringLiteral("UPDATE users SET password_hash = ? WHERE name = ?"),
                 {QString::fromLatin1(unusableHash), Text(name)})
            .numRowsAffected() != 1)
      return false;
    RunQuery(*connection_, QStringLiteral("DELETE FROM sessions WHERE user_id = ") + kUserId, {Text(name)});
    RunQuery(*connection_, QStringLiteral("DELETE FROM one_time_links WHERE user_id = ") + kUserId, {Text(name)});
    addLink(name, link);
    write(note);
    return true;
  });
}

bool SqlPeopleStore::changePassword(const QString& name, const QByteArray& passwordHash, const QByteArray& keepSessionHash,
                                    const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    if (RunQuery(*connection_, QStringLiteral("UPDATE users SET password_hash = ? WHERE name = ?"),
                 {QString::fromLatin1(passwordHash), Text(name)})
            .numRowsAffected() != 1)
      return false;
    // Every session but the one whose id_hash equals keepSessionHash ends. If none matches it,
    // they all end.
    RunQuery(*connection_, QStringLiteral("DELETE FROM sessions WHERE id_hash <> ? AND user_id = ") + kUserId,
             {QString::fromLatin1(keepSessionHash), Text(name)});
    write(note);
    return true;
  });
}

// Reports the link whether it is used or expired; judging that is left to the caller. Returns
// nullopt when no link has the hash or its user row is gone.
std::optional<OneTimeLinkEntry> SqlPeopleStore::link(const QByteArray& tokenHash) {
  QSqlQuery query =
      RunQuery(*connection_,
               QStringLiteral("SELECT users.name, one_time_links.created_at, one_time_links.expires_at,"
                              " one_time_links.used_at FROM one_time_links JOIN users"
                              " ON users.id = one_time_links.user_id WHERE one_time_links.token_hash = ?"),
               {QString::fromLatin1(tokenHash)});
  if (!query.next()) return std::nullopt;
  return OneTimeLinkEntry{query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toLongLong(),
                          OptionalInt64(query.value(3))};
}

std::optional<QString> SqlPeopleStore::useLink(const QByteArray& tokenHash, const QByteArray& passwordHash, qint64 nowMs,
                                               const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&]() -> std::optional<QString> {
    // The condition is the link's rule (unused, now before it expires),
    // asked in the one statement that takes it, so two uses cannot both pass.
    if (RunQuery(*connection_,
                 QStringLiteral("UPDATE one_time_links SET used_at = ? WHERE token_hash = ? AND used_at IS NULL"
                                " AND expires_at > ?"),
                 {Int64(nowMs), QString::fromLatin1(tokenHash), Int64(nowMs)})
            .numRowsAffected() != 1)
      return std::nullopt;
    // Reads the owner only after the link is marked used. The returned name and the id used below
    // both come from this row.
    QSqlQuery owner =
        RunQuery(*connection_,
                 QStringLiteral("SELECT users.name, users.id FROM one_time_links JOIN users"
                                " ON users.id = one_time_links.user_id WHERE one_time_links.token_hash = ?"),
                 {QString::fromLatin1(tokenHash)});
    // If the link's user row is missing, nullopt is returned even though used_at was just set.
    if (!owner.next()) return std::nullopt;
    const QString name = owner.value(0).toString();
    const QVariant userId = owner.value(1);
    RunQuery(*connection_, QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"),
             {QString::fromLatin1(passwordHash), userId});
    // Unlike changePassword, this keeps no session: all of the user's sessions end.
    RunQuery(*connection_, QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {userId});
    write(note);
    return name;
  });
}

// Uses the same dealer filter and name order as people(). A token with a NULL dealer appears only
// in the unfiltered list.
std::vector<ManagedToken> SqlPeopleStore::tokens(const std::optional<QString>& dealer) {
  QSqlQuery query =
      dealer
          ? RunQuery(*connection_,
                     QStringLiteral("SELECT ") + kTokenColumns +
                         QStringLiteral(" FROM api_tokens WHERE dealer = ? ORDER BY name"),
                     {Text(*dealer)})
          : RunQuery(*connection_,
                     QStringLiteral("SELECT ") + kTokenColumns + QStringLiteral(" FROM api_tokens ORDER BY name"), {});
  std::vector<ManagedToken> tokens;
  while (query.next()) tokens.push_back(TokenAt(query));
  return tokens;
}

std::optional<ManagedToken> SqlPeopleStore::token(const QString& name) {
  QSqlQuery query = RunQuery(
      *connection_, QStringLiteral("SELECT ") + kTokenColumns + QStringLiteral(" FROM api_tokens WHERE name = ?"),
      {Text(name)});
  if (!query.next()) return std::nullopt;
  return TokenAt(query);
}

// Follows addPerson's steps: the dealer check first, then an insert that conflicts quietly on
// name, then the note.
AddOutcome SqlPeopleStore::addToken(const QString& name, const QString& dealer, const QByteArray& tokenHash, qint64 nowMs,
                                    const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    if (!dealer.isEmpty() && !dealerExists(dealer)) return AddOutcome::NoSuchDealer;
    const QSqlQuery insert = RunQuery(
        *connection_,
        QStringLiteral("INSERT INTO api_tokens (name, token_hash, created_at, dealer)"
                       " VALUES (?, ?, ?, ?) ON CONFLICT (name) DO NOTHING"),
        {Text(name), QString::fromLatin1(tokenHash), Int64(nowMs), TextOrNull(dealer.isEmpty() ? QString() : dealer)});
    if (insert.numRowsAffected() != 1) return AddOutcome::NameTaken;
    write(note);
    return AddOutcome::Added;
  });
}

// False when no token has the name, and then no note is written.
bool SqlPeopleStore::removeToken(const QString& name, const AuditEntry& note) {
  return InWriteTransaction(*connection_, *dialect_, [&] {
    if (RunQuery(*connection_, QStringLiteral("DELETE FROM api_tokens WHERE name = ?"), {Text(name)})
            .numRowsAffected() != 1)
      return false;
    write(note);
    return true;
  });
}

// All dealers, ordered by code.
std::vector<DealerName> SqlPeopleStore::dealers() {
  QSqlQuery query = RunQuery(*connection_, QStringLiteral("SELECT code, name FROM dealers ORDER BY code"), {});
  std::vector<DealerName> dealers;
  while (query.next()) dealers.push_back({query.value(0).toString(), query.value(1).toString()});
  return dealers;
}

}  // namespace pralix::desk
