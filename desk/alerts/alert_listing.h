#pragma once
// "channel list" and "rule list": a line each, or JSON (--json) with one
// array on one line.

#include <QByteArray>
#include <QString>
#include <vector>

#include "store/sql_alert_store.h"

namespace pralix::desk {

// Objects with name, kind, dealer (null: the admins'), disabled,
// disabled_reason, last_delivery_at (RFC 3339 or null) and last_error.
QByteArray ChannelsJson(const std::vector<AlertChannel>& channels);
QString ChannelsTable(const std::vector<AlertChannel>& channels);
// Objects with name, channel, findings (an array) and days (null: 90).
QByteArray AlertRulesJson(const std::vector<AlertRule>& rules);
QString AlertRulesTable(const std::vector<AlertRule>& rules);

}  // namespace pralix::desk
