#pragma once
// Where events go: channels (a webhook or an e-mail list, a dealer's or the
// admins'), the rules that send findings to them, one delivery row per
// event and channel, and the daily digests sent.

#include "store/migrations.h"

namespace pralix::desk {

Migration AlertChannelsRulesAndDeliveries();

}  // namespace pralix::desk
