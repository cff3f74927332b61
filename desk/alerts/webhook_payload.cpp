/*
 * Builds a webhook's compact JSON body from an AlertEvent: its type, the time it happened in RFC
 * 3339, and a data object. A test event carries only the channel's name in data. Any other event
 * gets EventData, where missing texts and times become JSON null instead of being left out. The
 * keys stay the same from one event to the next, except for days and the printer.changed fields.
 */
#include "alerts/webhook_payload.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "diagdata/diagdata_fields.h"
#include "records/utc_time.h"

namespace pralix::desk {
namespace {

// A null QString becomes JSON null, while an empty but non-null one stays an empty string.
QJsonValue JsonTextOrNull(const QString& text) { return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text); }

QJsonObject EventData(const AlertEvent& event, const QString& publicUrl) {
  QJsonObject data;
  data.insert(QStringLiteral("finding"), event.finding);
  // days appears only when positive; zero or a negative count leaves the key out.
  if (event.days > 0) data.insert(QStringLiteral("days"), event.days);
  if (event.type == QLatin1String("printer.changed")) {
    // Any printer.changed finding other than pib-changed is reported as a firmware change.
    data.insert(QStringLiteral("change"), event.finding == QLatin1String("pib-changed") ? QStringLiteral("pib")
                                                                                       : QStringLiteral("firmware"));
    data.insert(QStringLiteral("before"), JsonTextOrNull(event.beforeValue));
    data.insert(QStringLiteral("after"), JsonTextOrNull(event.afterValue));
  }
  data.insert(QStringLiteral("ibfm"), event.ibfm);
  data.insert(QStringLiteral("pib"), JsonTextOrNull(event.pib));
  data.insert(QStringLiteral("dealer"), JsonTextOrNull(event.dealer));
  if (event.values) {
    QJsonObject values;
    // Pairs each value with the field name at the same index, so the values and the names both
    // need kDiagDataFieldCount entries.
    for (int i = 0; i < kDiagDataFieldCount; ++i)
      values.insert(QLatin1String(kDiagDataFieldNames[std::size_t(i)]), (*event.values)[std::size_t(i)]);
    data.insert(QStringLiteral("values"), values);
  } else {
    data.insert(QStringLiteral("values"), QJsonValue::Null);
  }
  data.insert(QStringLiteral("forecast"), QJsonObject{{QStringLiteral("free_z_45_on"), JsonTextOrNull(event.freeZ45On)},
                                                      {QStringLiteral("runs_out_on"), JsonTextOrNull(event.runsOutOn)}});
  // When PrinterUrl gives a null text, printer_url becomes JSON null.
  data.insert(QStringLiteral("printer_url"), JsonTextOrNull(PrinterUrl(publicUrl, event.ibfm)));
  data.insert(QStringLiteral("record_received_at"), event.recordReceivedAtMs
                                                        ? QJsonValue(FormatRfc3339(*event.recordReceivedAtMs))
                                                        : QJsonValue(QJsonValue::Null));
  return data;
}

}  // namespace

QByteArray WebhookBody(const AlertEvent& event, const QString& publicUrl) {
  QJsonObject body;
  body.insert(QStringLiteral("type"), event.type);
  body.insert(QStringLiteral("timestamp"), FormatRfc3339(event.happenedAtMs));
  body.insert(QStringLiteral("data"), event.isTest() ? QJsonObject{{QStringLiteral("channel"), event.channelName}}
                                                     : EventData(event, publicUrl));
  return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

}  // namespace pralix::desk
