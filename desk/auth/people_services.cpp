/*
 * Builds the people services in dependency order: the store and audit log from the URL, then the
 * audit trail over both, then management over the store and the trail.
 */
#include "auth/people_services.h"

#include "store/open_people_store.h"

namespace pralix::desk {

std::unique_ptr<PeopleServices> OpenPeopleServices(const DatabaseUrl& url, PasswordHasher& hasher, RandomSource& random,
                                                   std::function<qint64()> now, QList<QHostAddress> trustedProxies) {
  auto services = std::make_unique<PeopleServices>();
  services->store = OpenReconnectingPeopleStore(url);
  services->log = OpenReconnectingAuditLog(url);
  services->audit = std::make_unique<AuditTrail>(*services->log, *services->store, std::move(now), std::move(trustedProxies));
  // Each piece holds references to earlier members, and reverse member order destroys the users
  // before what they use.
  services->management = std::make_unique<PeopleManagement>(*services->store, *services->audit, hasher, random);
  return services;
}

}  // namespace pralix::desk
