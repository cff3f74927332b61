/*
 * Makes and reads webhook secrets, forms an event's webhook-id and signs a body. The secret only
 * wraps the raw key, so WebhookKeyOf undoes WebhookSecretFor. WebhookSignature takes the raw key,
 * not the secret text.
 */
#include "alerts/webhook_signature.h"

#include <QMessageAuthenticationCode>

namespace pralix::desk {
namespace {

const QString kPrefix = QStringLiteral("whsec_");

}  // namespace

QString WebhookSecretFor(const QByteArray& key) { return kPrefix + QString::fromLatin1(key.toBase64()); }

std::optional<QByteArray> WebhookKeyOf(const QString& secret) {
  if (!secret.startsWith(kPrefix)) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(secret.mid(kPrefix.size()).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  // Strict decoding rejects any character outside base64. An empty key is refused too, so "whsec_"
  // alone gives nothing.
  if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
  return decoded.decoded;
}

QString WebhookIdOfEvent(qint64 eventId) { return QStringLiteral("evt_%1").arg(eventId); }

QByteArray WebhookSignature(const QByteArray& key, const QString& webhookId, qint64 timestampSeconds,
                            const QByteArray& body) {
  // Joins id, seconds and body with dots. For example, id evt_7 at time 1000 signs "evt_7.1000."
  // followed by the body bytes exactly as posted.
  const QByteArray signed_ = webhookId.toUtf8() + '.' + QByteArray::number(timestampSeconds) + '.' + body;
  return "v1," + QMessageAuthenticationCode::hash(signed_, key, QCryptographicHash::Sha256).toBase64();
}

}  // namespace pralix::desk
