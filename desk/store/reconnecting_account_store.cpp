/*
 * Wraps an SqlAccountStore so that every AccountStore call goes through withStore(), which builds
 * a dialect, a connection and a store on first use and drops all three when a call throws
 * StoreFailure. The next call after such a drop builds them again from the kept DatabaseUrl, so
 * callers see failing calls while the database is down and working ones once it answers again.
 * Each public method is a one-line forward to the same-named method of the inner store. The only
 * state is url_ and store_.
 */
#include "store/reconnecting_account_store.h"

#include "store/sql_account_store.h"

namespace pralix::desk {
namespace {

// Holds the connection until a statement fails; the next call connects
// anew, so a restarted database costs the gate only while it is down.
class ReconnectingAccountStore : public AccountStore {
 public:
  // Only the url is kept here; nothing connects until the first call reaches withStore().
  explicit ReconnectingAccountStore(DatabaseUrl url) : url_(std::move(url)) {}

 private:
  // The return type is whatever call returns on an AccountStore&, so one helper serves bool,
  // optional, vector and void methods alike. If building the dialect or connection throws, store_
  // stays null and the next call tries again.
  template <typename Call>
  auto withStore(Call&& call) -> decltype(call(std::declval<AccountStore&>())) {
    if (!store_) {
      // The connection takes the dialect by reference; moving the unique_ptr into the store
      // afterwards keeps the dialect at the same address, so that reference stays valid.
      std::unique_ptr<SqlDialect> dialect = DialectFor(url_.kind);
      auto connection = std::make_unique<SqlConnection>(url_, *dialect);
      store_ = std::make_unique<SqlAccountStore>(std::move(dialect), std::move(connection));
    }
    try {
      return call(*store_);
    } catch (const StoreFailure&) {
      // Dropped before rethrowing so the next call reconnects, while this caller still gets the
      // failure. Any exception other than StoreFailure leaves the connection in place.
      store_.reset();
      throw;
    }
  }

 public:
  bool addUser(const QString& name, const QByteArray& passwordHash, qint64 nowMs) override {
    return withStore([&](AccountStore& s) { return s.addUser(name, passwordHash, nowMs); });
  }
  UserAdding addUserWithRole(const QString& name, const QByteArray& passwordHash, const AccessScope& scope,
                             qint64 nowMs, const AuditEntry& note) override {
    return withStore([&](AccountStore& s) { return s.addUserWithRole(name, passwordHash, scope, nowMs, note); });
  }
  bool removeUser(const QString& name) override {
    return withStore([&](AccountStore& s) { return s.removeUser(name); });
  }
  std::vector<UserEntry> users() override {
    return withStore([&](AccountStore& s) { return s.users(); });
  }
  std::optional<QByteArray> passwordHashOf(const QString& name) override {
    return withStore([&](AccountStore& s) { return s.passwordHashOf(name); });
  }
  // Returning the void result keeps the lambda's type void, so withStore's deduced return type is
  // void too.
  void addSession(const QByteArray& idHash, const QString& user, const QByteArray& csrfToken, qint64 nowMs) override {
    withStore([&](AccountStore& s) { return s.addSession(idHash, user, csrfToken, nowMs); });
  }
  std::optional<SessionEntry> session(const QByteArray& idHash) override {
    return withStore([&](AccountStore& s) { return s.session(idHash); });
  }
  void touchSession(const QByteArray& idHash, qint64 nowMs) override {
    withStore([&](AccountStore& s) { return s.touchSession(idHash, nowMs); });
  }
  void removeSession(const QByteArray& idHash) override {
    withStore([&](AccountStore& s) { return s.removeSession(idHash); });
  }
  void removeSessionsBefore(qint64 createdBefore, qint64 usedBefore) override {
    withStore([&](AccountStore& s) { return s.removeSessionsBefore(createdBefore, usedBefore); });
  }
  void changeLoginCounts(const QString& account, const QString& clientAddress, qint64 forgetBefore,
                         const LoginCountsChange& change) override {
    withStore([&](AccountStore& s) { return s.changeLoginCounts(account, clientAddress, forgetBefore, change); });
  }
  QByteArray sharedSecret(const QString& name, const QByteArray& candidate, qint64 nowMs) override {
    return withStore([&](AccountStore& s) { return s.sharedSecret(name, candidate, nowMs); });
  }
  bool addToken(const QString& name, const QByteArray& tokenHash, qint64 nowMs) override {
    return withStore([&](AccountStore& s) { return s.addToken(name, tokenHash, nowMs); });
  }
  bool removeToken(const QString& name) override {
    return withStore([&](AccountStore& s) { return s.removeToken(name); });
  }
  std::vector<TokenEntry> tokens() override {
    return withStore([&](AccountStore& s) { return s.tokens(); });
  }
  std::optional<TokenEntry> tokenByHash(const QByteArray& tokenHash) override {
    return withStore([&](AccountStore& s) { return s.tokenByHash(tokenHash); });
  }
  void touchToken(const QString& name, qint64 nowMs) override {
    withStore([&](AccountStore& s) { return s.touchToken(name, nowMs); });
  }

  std::optional<TotpEntry> totpOf(const QString& name) override {
    return withStore([&](AccountStore& s) { return s.totpOf(name); });
  }
  bool setTotp(const QString& name, const QByteArray& secret, std::optional<qint64> takenStep,
               const AuditEntry& note) override {
    return withStore([&](AccountStore& s) { return s.setTotp(name, secret, takenStep, note); });
  }
  bool removeTotp(const QString& name, const AuditEntry& note) override {
    return withStore([&](AccountStore& s) { return s.removeTotp(name, note); });
  }
  bool takeTotpStep(const QString& name, const QByteArray& secret, qint64 step) override {
    return withStore([&](AccountStore& s) { return s.takeTotpStep(name, secret, step); });
  }

 private:
  // Kept for every reconnect after store_ has been dropped.
  DatabaseUrl url_;
  // Null before the first call and between a StoreFailure and the next call.
  std::unique_ptr<AccountStore> store_;
};

}  // namespace

// The url is copied into the wrapper; no connection is made here.
std::unique_ptr<AccountStore> OpenReconnectingAccountStore(const DatabaseUrl& url) {
  return std::make_unique<ReconnectingAccountStore>(url);
}

}  // namespace pralix::desk
