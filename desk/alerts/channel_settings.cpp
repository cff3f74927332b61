/*
 * Turns a channel's settings into compact JSON text and back again. SettingsJson writes one object
 * per channel kind, and WebhookSettingsOf and EmailSettingsOf read that object back. Each reader
 * gives nothing when the text is not a JSON object or lacks what its kind needs. The e-mail server
 * is written as its url() and read back through ParseSmtpServer.
 */
#include "alerts/channel_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pralix::desk {
namespace {

QString Compact(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Broken JSON, an array or a bare value all give nothing, so callers only ever see an object here.
std::optional<QJsonObject> ObjectOf(const QString& json) {
  const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

}  // namespace

// An empty from falls back to a fixed local sender only when read here. The stored from stays
// empty, so SettingsJson still writes it as empty.
QString EmailSettings::sender() const { return from.isEmpty() ? QStringLiteral("pralix-desk@localhost") : from; }

QString SettingsJson(const WebhookSettings& settings) { return Compact({{QStringLiteral("url"), settings.url}}); }

QString SettingsJson(const EmailSettings& settings) {
  return Compact({{QStringLiteral("to"), QJsonArray::fromStringList(settings.to)},
                  {QStringLiteral("smtp"), settings.server.url()},
                  {QStringLiteral("starttls"), settings.startTls},
                  {QStringLiteral("from"), settings.from},
                  {QStringLiteral("user"), settings.user},
                  {QStringLiteral("password_file"), settings.passwordFile}});
}

std::optional<WebhookSettings> WebhookSettingsOf(const QString& json) {
  const std::optional<QJsonObject> object = ObjectOf(json);
  if (!object || !object->value(QStringLiteral("url")).isString()) return std::nullopt;
  return WebhookSettings{object->value(QStringLiteral("url")).toString()};
}

std::optional<EmailSettings> EmailSettingsOf(const QString& json) {
  const std::optional<QJsonObject> object = ObjectOf(json);
  if (!object) return std::nullopt;
  EmailSettings settings;
  // Entries that are not strings become empty strings and are still added. A missing or non-array
  // "to" adds none.
  for (const QJsonValue& to : object->value(QStringLiteral("to")).toArray()) settings.to += to.toString();
  const std::optional<SmtpServer> server = ParseSmtpServer(object->value(QStringLiteral("smtp")).toString(), nullptr);
  // A server that does not parse rejects the whole settings, and so does an empty recipient list.
  // The optional fields below become false or empty when missing.
  if (!server || settings.to.isEmpty()) return std::nullopt;
  settings.server = *server;
  settings.startTls = object->value(QStringLiteral("starttls")).toBool();
  settings.from = object->value(QStringLiteral("from")).toString();
  settings.user = object->value(QStringLiteral("user")).toString();
  settings.passwordFile = object->value(QStringLiteral("password_file")).toString();
  return settings;
}

}  // namespace pralix::desk
