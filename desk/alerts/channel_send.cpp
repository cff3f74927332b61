/*
 * Delivers one AlertEvent to one channel through an AlertTransport and turns the result into a
 * SendOutcome of Delivered, Failed or ChannelGone. SendToChannel picks the webhook or e-mail path
 * by the channel's kind. The webhook path checks the URL again against where the desk answers,
 * then signs the JSON body and posts it. The e-mail path builds the message and hands it to
 * sendMail.
 */
#include "alerts/channel_send.h"

#include "alerts/alert_email.h"
#include "alerts/webhook_payload.h"
#include "alerts/webhook_signature.h"

namespace pralix::desk {
namespace {

SendOutcome Failed(const QString& error) { return {SendOutcome::Kind::Failed, error}; }

SendOutcome SendWebhook(const AlertChannel& channel, const AlertEvent& event, const QString& webhookId,
                        const SendContext& context, AlertTransport& transport) {
  const std::optional<WebhookSettings> settings = WebhookSettingsOf(channel.settings);
  const std::optional<QByteArray> key = WebhookKeyOf(channel.secret);
  // Unreadable settings or secret count as a failure, not as a gone channel.
  if (!settings || !key) return Failed(QStringLiteral("the channel's settings or secret are damaged"));
  // The command line that added it could not know every address the desk
  // answers on; the desk that sends does.
  const QString problem = WebhookUrlProblem(settings->url, context.desk);
  // A URL that now points at the desk is reported as ChannelGone, not as a failure.
  if (!problem.isEmpty()) return {SendOutcome::Kind::ChannelGone, problem};
  const QByteArray body = WebhookBody(event, context.publicUrl);
  // The timestamp is in whole seconds; the signature is computed over the same id, timestamp and
  // body bytes that are sent.
  const qint64 timestamp = context.nowMs / 1000;
  const WebhookHeaders headers = {
      {"Content-Type", "application/json"},
      {"webhook-id", webhookId.toUtf8()},
      {"webhook-timestamp", QByteArray::number(timestamp)},
      {"webhook-signature", WebhookSignature(*key, webhookId, timestamp, body)},
  };
  return OutcomeOfAnswer(transport.post(settings->url, headers, body));
}

SendOutcome SendEmail(const AlertChannel& channel, const AlertEvent& event, const QString& webhookId,
                      const SendContext& context, AlertTransport& transport) {
  const std::optional<EmailSettings> settings = EmailSettingsOf(channel.settings);
  if (!settings) return Failed(QStringLiteral("the channel's settings are damaged"));
  EmailEnvelope envelope;
  envelope.from = settings->sender();
  envelope.to = settings->to;
  // With webhookId evt_12 and channel id 3, the Message-ID is evt_12.3@pralix-desk.
  envelope.messageId = QStringLiteral("%1.%2@pralix-desk").arg(webhookId).arg(channel.id);
  envelope.dateMs = context.nowMs;
  const QString error = transport.sendMail(*settings, AlertEmailMessage(event, envelope, context.publicUrl));
  if (error.isEmpty()) return {SendOutcome::Kind::Delivered, QString()};
  return Failed(error);
}

}  // namespace

SendOutcome OutcomeOfAnswer(const WebhookAnswer& answer) {
  if (answer.status >= 200 && answer.status < 300) return {SendOutcome::Kind::Delivered, QString()};
  // 410 is checked before the general cases: a 2xx is delivered, 410 marks the channel gone, 3xx
  // and other statuses fail, and status 0 fails with the transport's error or "no answer".
  if (answer.status == 410) return {SendOutcome::Kind::ChannelGone, QStringLiteral("the receiver answered 410 Gone")};
  if (answer.status >= 300 && answer.status < 400)
    return Failed(QStringLiteral("the receiver answered %1, a redirect, which is not followed").arg(answer.status));
  if (answer.status > 0) return Failed(QStringLiteral("the receiver answered %1").arg(answer.status));
  return Failed(answer.error.isEmpty() ? QStringLiteral("no answer") : answer.error);
}

SendOutcome SendToChannel(const AlertChannel& channel, const AlertEvent& event, const QString& webhookId,
                          const SendContext& context, AlertTransport& transport) {
  if (channel.kind == QLatin1String("webhook")) return SendWebhook(channel, event, webhookId, context, transport);
  if (channel.kind == QLatin1String("email")) return SendEmail(channel, event, webhookId, context, transport);
  return Failed(QStringLiteral("the channel's kind %1 is not known").arg(channel.kind));
}

}  // namespace pralix::desk
