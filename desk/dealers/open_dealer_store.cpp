/*
 * Opens the database the URL names and migrates it, then hands its dialect and connection to a new
 * SqlDealerStore, which keeps both.
 */
#include "dealers/open_dealer_store.h"

#include "dealers/sql_dealer_store.h"
#include "store/migrated_connection.h"

namespace pralix::desk {

std::unique_ptr<DealerStore> OpenDealerStore(const DatabaseUrl& url, qint64 nowMs) {
  MigratedConnection opened = OpenMigratedConnection(url, nowMs);
  return std::make_unique<SqlDealerStore>(std::move(opened.dialect), std::move(opened.connection));
}

}  // namespace pralix::desk
