#pragma once
// What a channel keeps in its settings column (JSON text): a webhook's URL,
// or an e-mail channel's recipients, server and login.  The SMTP password
// stays in its own file; the settings name the file.

#include <QString>
#include <QStringList>
#include <optional>

#include "alerts/alert_input.h"

namespace pralix::desk {

struct WebhookSettings {
  QString url;
};

struct EmailSettings {
  QStringList to;
  SmtpServer server;
  bool startTls = false;
  QString from;          // empty: pralix-desk@localhost
  QString user;          // empty: no AUTH
  QString passwordFile;

  QString sender() const;
};

QString SettingsJson(const WebhookSettings& settings);
QString SettingsJson(const EmailSettings& settings);
// Nothing when the text is not what SettingsJson wrote.
std::optional<WebhookSettings> WebhookSettingsOf(const QString& json);
std::optional<EmailSettings> EmailSettingsOf(const QString& json);

}  // namespace pralix::desk
