#pragma once
// The alert channels and rules over Qt SQL, on SQLite or PostgreSQL alike:
// what "channel" and "rule" at the command line add, list and remove.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "store/sql_connection.h"
#include "store/sql_dialect.h"

namespace pralix::desk {

struct AlertChannel {
  qint64 id = 0;
  QString name;
  QString kind;      // "webhook" or "email"
  QString dealer;    // null: the admins'
  QString settings;  // JSON text (alerts/channel_settings.h)
  QString secret;    // a webhook's signing secret; null for e-mail
  qint64 createdMs = 0;
  std::optional<qint64> disabledMs;
  QString disabledReason;
  std::optional<qint64> lastDeliveryMs;
  QString lastError;
};

struct AlertRule {
  qint64 id = 0;
  QString name;
  QString channel;       // the channel's name
  QStringList findings;
  std::optional<int> days;
  qint64 createdMs = 0;
};

enum class ChannelAdding { Added, Duplicate, NoSuchDealer };
enum class AlertRuleAdding { Added, Duplicate, NoSuchChannel };

class SqlAlertStore {
 public:
  // The connection's schema must be current (MigrateSchema).
  SqlAlertStore(std::unique_ptr<SqlDialect> dialect, std::unique_ptr<SqlConnection> connection);

  ChannelAdding addChannel(AlertChannel& channel);
  std::vector<AlertChannel> channels();
  std::optional<AlertChannel> channel(const QString& name);
  // Removes the channel with its rules and deliveries; nothing when there
  // is no such channel, else the number of rules removed with it.
  std::optional<qint64> removeChannel(const QString& name);
  // What a channel test leaves: its last delivery, or its error.
  void noteAttempt(qint64 channelId, qint64 nowMs, const QString& error);

  AlertRuleAdding addRule(AlertRule& rule);
  std::vector<AlertRule> rules();
  bool removeRule(const QString& name);

  const SqlConnection& connection() const { return *connection_; }

 private:
  template <typename Body>
  auto inWriteTransaction(Body body) -> decltype(body());

  std::unique_ptr<SqlDialect> dialect_;
  std::unique_ptr<SqlConnection> connection_;
};

// The store on the database the URL names, its schema brought up to date;
// throws StoreFailure.
std::unique_ptr<SqlAlertStore> OpenAlertStore(const DatabaseUrl& url, qint64 nowMs);

// Prepares, binds the values in order and runs; throws StoreFailure.
QSqlQuery RunSql(const SqlConnection& connection, const QString& statement, const QVariantList& values = {});

}  // namespace pralix::desk
