#pragma once
// Migration 5: sign-in attempts counted before their password is checked,
// and the desks' shared secrets.

#include "store/migrations.h"

namespace pralix::desk {

Migration LoginCountsAndSharedSecrets();

}  // namespace pralix::desk
