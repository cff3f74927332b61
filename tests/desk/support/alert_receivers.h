#pragma once
// The receivers the alerts' tests send to, each a small Python program on
// loopback started for one test: a webhook receiver that checks the
// signature and answers as its path says (webhook_receiver.py), and Debian's
// aiosmtpd recording the messages it takes (smtp_receiver.py).

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace pralix::desk::test {

class AlertReceiver {
 public:
  enum class Kind { Webhook, Smtp };
  explicit AlertReceiver(Kind kind);
  ~AlertReceiver();
  AlertReceiver(const AlertReceiver&) = delete;
  AlertReceiver& operator=(const AlertReceiver&) = delete;

  // 0 when it did not start (error() says why).
  quint16 port() const { return port_; }
  QString error() const { return error_; }
  // "http://127.0.0.1:PORT" + path.
  QString url(const QString& path) const;
  // The webhook receiver checks signatures to path with this secret.
  void setSecret(const QString& path, const QString& secret);
  // What it received so far, in order.
  QList<QJsonObject> received() const;

 private:
  QTemporaryDir folder_;
  QProcess process_;
  quint16 port_ = 0;
  QString error_;
  QJsonObject secrets_;
};

}  // namespace pralix::desk::test
