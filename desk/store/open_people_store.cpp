/*
 * Gives the running desk a people store and an audit log that recover after a database outage. The
 * Reconnecting template holds a factory and the object it made. It opens that object on first use
 * and discards it when a call throws StoreFailure, so the next call opens a new one.
 * ReconnectingPeopleStore and ReconnectingAuditLog forward every interface method through their
 * own Reconnecting, so each has a separate connection. OwnedAuditLog keeps a connection in the
 * same object as the SqlAuditLog that borrows it, so both are created and destroyed as one.
 */
#include "store/open_people_store.h"

#include <functional>

#include "store/desk_store.h"
#include "store/sql_audit_log.h"
#include "store/sql_people_store.h"

namespace pralix::desk {
namespace {

// Holds a connection until a call fails; the next call connects anew.
template <typename Held>
class Reconnecting {
 public:
  using Open = std::function<std::unique_ptr<Held>(const DatabaseUrl&)>;
  Reconnecting(DatabaseUrl url, Open open) : url_(std::move(url)), open_(std::move(open)) {}

  template <typename Call>
  auto operator()(Call&& call) -> decltype(call(std::declval<Held&>())) {
    // If open_ throws, held_ stays empty, and the next call tries to open it again.
    if (!held_) held_ = open_(url_);
    try {
      return call(*held_);
    } catch (const StoreFailure&) {
      // The held object is dropped before rethrowing, so a failed connection is never used again,
      // and the caller still receives the same failure.
      held_.reset();
      throw;
    }
  }

 private:
  DatabaseUrl url_;
  Open open_;
  std::unique_ptr<Held> held_;
};

class ReconnectingPeopleStore : public PeopleStore {
 public:
  explicit ReconnectingPeopleStore(const DatabaseUrl& url)
      : with_(url, [](const DatabaseUrl& at) {
          std::unique_ptr<SqlDialect> dialect = DialectFor(at.kind);
          auto connection = std::make_unique<SqlConnection>(at, *dialect);
          return std::make_unique<SqlPeopleStore>(std::move(dialect), std::move(connection));
        }) {}

  std::vector<PersonEntry> people(const std::optional<QString>& dealer) override {
    // Each override below has the same shape: its arguments are captured by reference and passed
    // unchanged to the held store, and its result comes back as is.
    return with_([&](PeopleStore& s) { return s.people(dealer); });
  }
  std::optional<PersonEntry> person(const QString& name) override {
    return with_([&](PeopleStore& s) { return s.person(name); });
  }
  std::optional<QByteArray> passwordHash(const QString& name) override {
    return with_([&](PeopleStore& s) { return s.passwordHash(name); });
  }
  AddOutcome addPerson(const PersonEntry& person, const QByteArray& unusableHash, const NewLink& link,
                       const AuditEntry& note) override {
    return with_([&](PeopleStore& s) { return s.addPerson(person, unusableHash, link, note); });
  }
  bool setDisabled(const QString& name, bool disabled, const AuditEntry& note) override {
    return with_([&](PeopleStore& s) { return s.setDisabled(name, disabled, note); });
  }
  bool setRole(const QString& name, Role role, const AuditEntry& note) override {
    return with_([&](PeopleStore& s) { return s.setRole(name, role, note); });
  }
  bool removePerson(const QString& name, const AuditEntry& note) override {
    return with_([&](PeopleStore& s) { return s.removePerson(name, note); });
  }
  bool resetPassword(const QString& name, const QByteArray& unusableHash, const NewLink& link,
                     const AuditEntry& note) override {
    return with_([&](PeopleStore& s) { return s.resetPassword(name, unusableHash, link, note); });
  }
  bool changePassword(const QString& name, const QByteArray& passwordHash, const QByteArray& keepSessionHash,
                      const AuditEntry& note) override {
    return with_([&](PeopleStore& s) { return s.changePassword(name, passwordHash, keepSessionHash, note); });
  }
  std::optional<OneTimeLinkEntry> link(const QByteArray& tokenHash) override {
    return with_([&](PeopleStore& s) { return s.link(tokenHash); });
  }
  std::optional<QString> useLink(const QByteArray& tokenHash, const QByteArray& passwordHash, qint64 nowMs,
                                 const AuditEntry& note) override {
    return with_([&](PeopleStore& s) { return s.useLink(tokenHash, passwordHash, nowMs, note); });
  }
  std::vector<ManagedToken> tokens(const std::optional<QString>& dealer) override {
    return with_([&](PeopleStore& s) { return s.tokens(dealer); });
  }
  std::optional<ManagedToken> token(const QString& name) override {
    return with_([&](PeopleStore& s) { return s.token(name); });
  }
  AddOutcome addToken(const QString& name, const QString& dealer, const QByteArray& tokenHash, qint64 nowMs,
                      const AuditEntry& note) override {
    return with_([&](PeopleStore& s) { return s.addToken(name, dealer, tokenHash, nowMs, note); });
  }
  bool removeToken(const QString& name, const AuditEntry& note) override {
    return with_([&](PeopleStore& s) { return s.removeToken(name, note); });
  }
  std::vector<DealerName> dealers() override {
    return with_([&](PeopleStore& s) { return s.dealers(); });
  }

 private:
  Reconnecting<PeopleStore> with_;
};

// SqlAuditLog borrows its connection: both are held together.
class OwnedAuditLog : public SqlAuditLog {
 public:
  // The base is built first, from a reference to the connection, and only then is the pointer
  // moved into connection_. Moving a unique_ptr does not move the SqlConnection, so the base's
  // reference still points at the same object.
  explicit OwnedAuditLog(std::unique_ptr<SqlConnection> connection)
      : SqlAuditLog(*connection), connection_(std::move(connection)) {}

 private:
  std::unique_ptr<SqlConnection> connection_;
};

class ReconnectingAuditLog : public AuditLog {
 public:
  explicit ReconnectingAuditLog(const DatabaseUrl& url)
      : with_(url, [](const DatabaseUrl& at) {
          return std::make_unique<OwnedAuditLog>(std::make_unique<SqlConnection>(at, *DialectFor(at.kind)));
        }) {}

  // append returns nothing but still goes through with_, so a failed append also forces a new
  // connection on the next call.
  void append(const AuditEntry& entry) override {
    with_([&](AuditLog& log) { log.append(entry); });
  }
  std::vector<AuditEntry> entries(qint64 sinceMs, const std::optional<QString>& dealer, int limit) override {
    return with_([&](AuditLog& log) { return log.entries(sinceMs, dealer, limit); });
  }
  std::vector<AuditEntry> newestFirst(const std::optional<AuditCursor>& before, const std::optional<QString>& dealer,
                                      int limit) override {
    return with_([&](AuditLog& log) { return log.newestFirst(before, dealer, limit); });
  }
  std::vector<AuditEntry> oldestFirst(qint64 sinceMs, const std::optional<AuditCursor>& after,
                                      const std::optional<QString>& dealer, int limit) override {
    return with_([&](AuditLog& log) { return log.oldestFirst(sinceMs, after, dealer, limit); });
  }

 private:
  Reconnecting<AuditLog> with_;
};

}  // namespace

// Nothing connects here. Each store connects on its first method call, on the thread that makes
// that call.
std::unique_ptr<PeopleStore> OpenReconnectingPeopleStore(const DatabaseUrl& url) {
  return std::make_unique<ReconnectingPeopleStore>(url);
}

std::unique_ptr<AuditLog> OpenReconnectingAuditLog(const DatabaseUrl& url) {
  return std::make_unique<ReconnectingAuditLog>(url);
}

}  // namespace pralix::desk
