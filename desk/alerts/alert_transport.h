#pragma once
// How an alert leaves the desk: an HTTP POST for a webhook, an SMTP
// conversation for e-mail.  The desk's own is libcurl (curl_alert_transport.h);
// both calls block on the calling thread.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "alerts/channel_settings.h"

namespace pralix::desk {

inline constexpr int kAlertSendTimeoutMs = 10'000;

using WebhookHeaders = QList<QPair<QByteArray, QByteArray>>;

struct WebhookAnswer {
  int status = 0;   // 0: no answer (error says why)
  QString error;
};

class AlertTransport {
 public:
  virtual ~AlertTransport() = default;
  // Posts body with the headers; redirects are not followed; an answer not
  // complete within 10 s is none.
  virtual WebhookAnswer post(const QString& url, const WebhookHeaders& headers, const QByteArray& body) = 0;
  // Sends the message to the settings' recipients; empty when the server
  // took it for every recipient, else what went wrong as one line.
  virtual QString sendMail(const EmailSettings& settings, const QByteArray& message) = 0;
};

}  // namespace pralix::desk
