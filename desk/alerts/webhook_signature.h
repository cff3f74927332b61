#pragma once
// Signing a webhook as Standard Webhooks has it: the secret "whsec_" and the
// base64 of its key; the signature "v1," and the base64 of HMAC-SHA-256 of
// "{webhook-id}.{webhook-timestamp}.{body}" under the key.

#include <QByteArray>
#include <QString>
#include <optional>

namespace pralix::desk {

inline constexpr int kWebhookKeyBytes = 24;

// "whsec_" + base64(key).
QString WebhookSecretFor(const QByteArray& key);
// The key a secret stands for; nothing when it is not "whsec_" + base64.
std::optional<QByteArray> WebhookKeyOf(const QString& secret);

// The webhook-id of an event: the same for every attempt of it to any
// channel, unique per event.
QString WebhookIdOfEvent(qint64 eventId);

// "v1,BASE64".
QByteArray WebhookSignature(const QByteArray& key, const QString& webhookId, qint64 timestampSeconds,
                            const QByteArray& body);

}  // namespace pralix::desk
