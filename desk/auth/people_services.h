#pragma once
// The people store, the audit log and what acts on them, on connections of
// the event loop's own: made once by serve, used by the people pages, the
// sign-in and sign-out, and the CSV export.

#include <QHostAddress>
#include <QList>
#include <functional>
#include <memory>

#include "auth/audit_trail.h"
#include "auth/password_hasher.h"
#include "auth/people_management.h"
#include "auth/random_source.h"
#include "store/database_url.h"

namespace pralix::desk {

struct PeopleServices {
  std::unique_ptr<PeopleStore> store;
  std::unique_ptr<AuditLog> log;
  std::unique_ptr<AuditTrail> audit;
  std::unique_ptr<PeopleManagement> management;
};

// Connects at the first use; the schema must already be migrated.  hasher
// and random must outlive what is made.
std::unique_ptr<PeopleServices> OpenPeopleServices(const DatabaseUrl& url, PasswordHasher& hasher, RandomSource& random,
                                                   std::function<qint64()> now, QList<QHostAddress> trustedProxies);

}  // namespace pralix::desk
