/*
 * Renders channel and rule lists either as text tables or as one compact JSON array ended by a
 * newline. Empty texts become JSON null and times become RFC 3339. Each table row joins its
 * columns with two spaces.
 */
#include "alerts/alert_listing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "records/hidden_characters.h"
#include "records/utc_time.h"

namespace pralix::desk {
namespace {

// Compact keeps the whole array on one line; the added newline ends it.
QByteArray Lines(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n'; }

// Empty text, not only null text, is written as null, so an empty dealer, reason or error reads as
// absent.
QJsonValue JsonTextOrNull(const QString& text) { return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text); }

QJsonValue TimeOrNull(const std::optional<qint64>& ms) {
  return ms ? QJsonValue(FormatRfc3339(*ms)) : QJsonValue(QJsonValue::Null);
}

// A disabled channel shows as disabled whatever its last error or delivery; otherwise a recorded
// error wins over the last delivery time.
QString State(const AlertChannel& channel) {
  if (channel.disabledMs) return QStringLiteral("disabled (%1)").arg(ShowHiddenCharacters(channel.disabledReason));
  if (!channel.lastError.isEmpty()) return QStringLiteral("failing: ") + ShowHiddenCharacters(channel.lastError);
  return channel.lastDeliveryMs ? QStringLiteral("delivered %1").arg(FormatRfc3339(*channel.lastDeliveryMs))
                                : QStringLiteral("nothing sent yet");
}

}  // namespace

QByteArray ChannelsJson(const std::vector<AlertChannel>& channels) {
  QJsonArray array;
  for (const AlertChannel& channel : channels)
    array.append(QJsonObject{{QStringLiteral("name"), channel.name},
                             {QStringLiteral("kind"), channel.kind},
                             {QStringLiteral("dealer"), JsonTextOrNull(channel.dealer)},
                             {QStringLiteral("disabled"), bool(channel.disabledMs)},
                             {QStringLiteral("disabled_reason"), JsonTextOrNull(channel.disabledReason)},
                             {QStringLiteral("last_delivery_at"), TimeOrNull(channel.lastDeliveryMs)},
                             {QStringLiteral("last_error"), JsonTextOrNull(channel.lastError)}});
  return Lines(array);
}

QString ChannelsTable(const std::vector<AlertChannel>& channels) {
  QString text;
  for (const AlertChannel& channel : channels)
    text += QStringLiteral("%1  %2  %3  %4\n")
                .arg(channel.name, channel.kind, channel.dealer.isEmpty() ? QStringLiteral("admins") : channel.dealer,
                     State(channel));
  return text;
}

QByteArray AlertRulesJson(const std::vector<AlertRule>& rules) {
  QJsonArray array;
  for (const AlertRule& rule : rules)
    array.append(QJsonObject{{QStringLiteral("name"), rule.name},
                             {QStringLiteral("channel"), rule.channel},
                             {QStringLiteral("findings"), QJsonArray::fromStringList(rule.findings)},
                             {QStringLiteral("days"), rule.days ? QJsonValue(*rule.days) : QJsonValue(QJsonValue::Null)}});
  return Lines(array);
}

QString AlertRulesTable(const std::vector<AlertRule>& rules) {
  QString text;
  for (const AlertRule& rule : rules) {
    text += QStringLiteral("%1  channel %2  %3").arg(rule.name, rule.channel, rule.findings.join(QLatin1Char(',')));
    // The days column is added only when the rule sets days.
    if (rule.days) text += QStringLiteral("  days %1").arg(*rule.days);
    text += QLatin1Char('\n');
  }
  return text;
}

}  // namespace pralix::desk
