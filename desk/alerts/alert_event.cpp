/*
 * Builds a test event, the verb that names an event type, and a printer page's address.
 */
#include "alerts/alert_event.h"

#include <QUrl>

namespace pralix::desk {

AlertEvent TestEvent(const QString& channelName, qint64 nowMs) {
  AlertEvent event;
  event.type = QStringLiteral("test");
  event.happenedAtMs = nowMs;
  event.channelName = channelName;
  return event;
}

QString EventVerb(const AlertEvent& event) {
  if (event.type == QLatin1String("finding.opened")) return QStringLiteral("opened");
  if (event.type == QLatin1String("finding.resolved")) return QStringLiteral("resolved");
  if (event.type == QLatin1String("printer.changed")) return QStringLiteral("changed");
  // Any type not matched above, and not just test, reads as test.
  return QStringLiteral("test");
}

QString PrinterUrl(const QString& publicUrl, const QString& ibfm) {
  if (publicUrl.isEmpty() || ibfm.isEmpty()) return QString();
  QString base = publicUrl;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base + QStringLiteral("/printers/") + QString::fromLatin1(QUrl::toPercentEncoding(ibfm));
}

}  // namespace pralix::desk
