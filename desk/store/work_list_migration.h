#pragma once
// The work list: each printer's forecast of the days its free Z count
// reaches 45 and 0, kept in its row so the fleet sorts and filters by it.

#include "store/migrations.h"

namespace pralix::desk {

Migration WorkListForecast();

}  // namespace pralix::desk
