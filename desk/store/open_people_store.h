#pragma once
// The people store and the audit log as the running desk uses them: each
// on a connection of its own, made at the first call on the thread that
// calls, and made again after a failure (a restarted PostgreSQL, say).
// The schema must already be migrated.

#include <memory>

#include "store/audit_log.h"
#include "store/database_url.h"
#include "store/people_store.h"

namespace pralix::desk {

std::unique_ptr<PeopleStore> OpenReconnectingPeopleStore(const DatabaseUrl& url);
std::unique_ptr<AuditLog> OpenReconnectingAuditLog(const DatabaseUrl& url);

}  // namespace pralix::desk
