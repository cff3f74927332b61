#pragma once
// How the pages and the sign-in write the audit log: who acted (the person
// or token, the scope they acted in, the client's address behind a trusted
// proxy), when (the desk's clock), which dealer the action concerns.
// Changes carry their entry into their own transaction (people_store.h);
// what changes nothing else (a sign-in, a refusal, an export) is written
// here at once.  Never pass a password, token, link or session id as a
// detail.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <functional>

#include "http/http_exchange.h"
#include "http/page_handler.h"
#include "records/access_scope.h"
#include "store/audit_log.h"
#include "store/people_store.h"

namespace pralix::desk {

struct Actor {
  QString name;
  AccessScope scope;
  QString address;
};

class AuditTrail {
 public:
  using Clock = std::function<qint64()>;
  // people: where the dealer of a person signing in is looked up.
  AuditTrail(AuditLog& log, PeopleStore& people, Clock now, QList<QHostAddress> trustedProxies);

  Actor actorOf(const HttpRequest& request, const Viewer& viewer) const;
  QString addressOf(const HttpRequest& request) const;
  qint64 now() const { return now_(); }

  // An entry of actor's action that concerns dealer (empty: the maker's own).
  AuditEntry entry(const Actor& actor, const QString& dealer, const char* action, const QString& detail) const;
  // Throws StoreFailure.
  void write(const AuditEntry& entry);
  // What the actor's role does not allow, kept under the actor's own
  // dealer: the dealer whose person was aimed at learns nothing of who
  // tried.  Throws StoreFailure.
  void refused(const Actor& actor, const QString& tried);
  // A sign-in's outcome for the name typed, under that person's dealer
  // when there is such a person.  Throws StoreFailure.
  void signIn(const HttpRequest& request, const QString& name, const char* action);

 private:
  AuditLog& log_;
  PeopleStore& people_;
  Clock now_;
  QList<QHostAddress> trustedProxies_;
};

}  // namespace pralix::desk
