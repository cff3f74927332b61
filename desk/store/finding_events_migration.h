#pragma once
// Findings as events: what a record (or the not-seen sweep, or a flagged
// firmware) opened, resolved or changed, the findings open now, and the
// firmware versions the desk knows to be faulty.

#include "store/migrations.h"

namespace pralix::desk {

Migration FindingEvents();

}  // namespace pralix::desk
