#pragma once
// The JSON body of a webhook: {"type", "timestamp", "data"}, data holding
// the finding (or the change), the printer, its record's ten values by their
// form names, its forecast, the printer page's address and when the record
// arrived.

#include <QByteArray>
#include <QString>

#include "alerts/alert_event.h"

namespace pralix::desk {

QByteArray WebhookBody(const AlertEvent& event, const QString& publicUrl);

}  // namespace pralix::desk
