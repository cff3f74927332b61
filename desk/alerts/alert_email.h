#pragma once
// One e-mail per event: the subject names the finding by its identifier and
// the printer's IBFM ("Pralix Desk: free-z-below-45 AG100482 opened"); the
// body is plain UTF-8 text with the record's values, the forecast and the
// printer page's address.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "alerts/alert_event.h"

namespace pralix::desk {

struct EmailEnvelope {
  QString from;
  QStringList to;
  QString messageId;  // without the angle brackets: "evt_12.3@pralix-desk"
  qint64 dateMs = 0;
};

QString AlertEmailSubject(const AlertEvent& event);
// The whole message, headers and body, lines ending in CRLF.
QByteArray AlertEmailMessage(const AlertEvent& event, const EmailEnvelope& envelope, const QString& publicUrl);

}  // namespace pralix::desk
