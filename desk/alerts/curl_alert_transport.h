#pragma once
// The desk's alerts leave through libcurl: webhooks as HTTP(S) POSTs that
// follow no redirect and give up after 10 s, e-mail over SMTP, STARTTLS or
// SMTPS with AUTH when the channel has a user.

#include "alerts/alert_transport.h"

namespace pralix::desk {

class CurlAlertTransport : public AlertTransport {
 public:
  // Starts libcurl once for the process: construct before any thread sends.
  CurlAlertTransport();

  WebhookAnswer post(const QString& url, const WebhookHeaders& headers, const QByteArray& body) override;
  QString sendMail(const EmailSettings& settings, const QByteArray& message) override;
};

}  // namespace pralix::desk
