#pragma once
// Migration 4: a test time counts only up to its record's arrival.  Before
// it, a record whose Pralix-Tested-At lay in the future (a till's clock
// months ahead, or a forged header) was ordered at that time and held its
// printer's row until then.

#include "store/migrations.h"

namespace pralix::desk {

Migration TestTimesCountUpToArrival();

}  // namespace pralix::desk
