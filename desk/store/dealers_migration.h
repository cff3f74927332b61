#pragma once
// The schema for a maker and its service centres: dealers, which printer
// belongs to which, the rules for printers not seen yet, roles of the people
// and tokens, one-time links, the second factor and the audit log.

#include "store/migrations.h"

namespace pralix::desk {

Migration DealersRolesAndAudit();

}  // namespace pralix::desk
