#pragma once
// The dealer store on the database the URL names, its schema brought up to
// date.

#include <memory>

#include "dealers/dealer_store.h"
#include "store/database_url.h"

namespace pralix::desk {

// Throws StoreFailure when the database cannot be reached or migrated.
std::unique_ptr<DealerStore> OpenDealerStore(const DatabaseUrl& url, qint64 nowMs);

}  // namespace pralix::desk
