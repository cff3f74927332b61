#pragma once
// An event reaches the channels that hear it: one deliveries row per enabled
// channel with a rule that names the event's finding (and, for a finding
// with a threshold, the same days: the rule's, 90 when it names none), for
// a channel of the printer's dealer or of the admins.  Runs in the caller's
// transaction, so the event and its deliveries are written together.

#include <QString>

#include "store/sql_connection.h"

namespace pralix::desk {

// The number of deliveries queued; throws StoreFailure.
qint64 FanOutDeliveries(const SqlConnection& connection, qint64 eventId, const QString& ibfm, const QString& dealer,
                        const QString& finding, int days, qint64 atMs);

}  // namespace pralix::desk
