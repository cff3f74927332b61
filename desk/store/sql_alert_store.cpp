/*
 * Keeps alert channels and alert rules in the alert_channels and alert_rules tables, with every
 * statement going through RunSql. Adds and removes run inside inWriteTransaction, which starts the
 * dialect's write transaction, commits when the body returns, and rolls back and rethrows when it
 * throws. Adds rely on ON CONFLICT (name) DO NOTHING RETURNING id, so a taken name shows up as an
 * empty result rather than an error, and the new id is written back into the caller's struct.
 * Removing a channel deletes its rules, deliveries and digests_sent rows before the channel row
 * itself.
 */
#include "store/sql_alert_store.h"

#include "store/desk_store.h"
#include "store/migrated_connection.h"

namespace pralix::desk {
namespace {

// Keeps NULL distinct from 0: NULL gives no value, anything else the column as a 64-bit number.
std::optional<qint64> OptionalNumber(const QVariant& value) {
  if (value.isNull()) return std::nullopt;
  return value.toLongLong();
}

// The order here fixes the indexes ChannelOf reads, 0 being id and 10 last_error, so a new column
// is appended here and read there.
const QString kChannelColumns = QStringLiteral(
    "id, name, kind, dealer, settings, secret, created_at, disabled_at, disabled_reason, last_delivery_at, last_error");

// Expects a row selected with kChannelColumns; nullable text columns become null QStrings, so that
// TextOrNull writes them back as NULL.
AlertChannel ChannelOf(const QSqlQuery& query) {
  AlertChannel channel;
  channel.id = query.value(0).toLongLong();
  channel.name = query.value(1).toString();
  channel.kind = query.value(2).toString();
  channel.dealer = query.value(3).isNull() ? QString() : query.value(3).toString();
  channel.settings = query.value(4).toString();
  channel.secret = query.value(5).isNull() ? QString() : query.value(5).toString();
  channel.createdMs = query.value(6).toLongLong();
  channel.disabledMs = OptionalNumber(query.value(7));
  channel.disabledReason = query.value(8).isNull() ? QString() : query.value(8).toString();
  channel.lastDeliveryMs = OptionalNumber(query.value(9));
  channel.lastError = query.value(10).isNull() ? QString() : query.value(10).toString();
  return channel;
}

}  // namespace

// Forward-only, so the rows can be stepped through once with next(); the values bind to the ?
// placeholders in list order and must match the statement's order.
QSqlQuery RunSql(const SqlConnection& connection, const QString& statement, const QVariantList& values) {
  QSqlQuery query(connection.database());
  query.setForwardOnly(true);
  Prepare(query, statement);
  for (const QVariant& value : values) query.addBindValue(value);
  Execute(query);
  return query;
}

SqlAlertStore::SqlAlertStore(std::unique_ptr<SqlDialect> dialect, std::unique_ptr<SqlConnection> connection)
    : dialect_(std::move(dialect)), connection_(std::move(connection)) {}

// ROLLBACK runs on a bare QSqlQuery and its result is ignored, so a failing rollback cannot
// replace the original exception, which is rethrown.
template <typename Body>
auto SqlAlertStore::inWriteTransaction(Body body) -> decltype(body()) {
  connection_->execute(dialect_->beginWrite());
  try {
    auto result = body();
    // COMMIT sits inside the try, so if COMMIT itself throws, the catch still issues ROLLBACK.
    connection_->execute(QStringLiteral("COMMIT"));
    return result;
  } catch (...) {
    QSqlQuery rollback(connection_->database());
    rollback.exec(QStringLiteral("ROLLBACK"));
    throw;
  }
}

ChannelAdding SqlAlertStore::addChannel(AlertChannel& channel) {
  return inWriteTransaction([&] {
    // A null dealer stands for the admins' channel and skips the lookup; an empty but non-null
    // dealer is still looked up.
    if (!channel.dealer.isNull() &&
        !RunSql(*connection_, QStringLiteral("SELECT 1 FROM dealers WHERE code = ?"), {Text(channel.dealer)}).next())
      return ChannelAdding::NoSuchDealer;
    QSqlQuery added = RunSql(*connection_,
                             QStringLiteral("INSERT INTO alert_channels (name, kind, dealer, settings, secret, created_at)"
                                            " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (name) DO NOTHING RETURNING id"),
                             {Text(channel.name), Text(channel.kind), TextOrNull(channel.dealer), Text(channel.settings),
                              TextOrNull(channel.secret), qlonglong(channel.createdMs)});
    // No returned row means the name was already taken; the table is unchanged and channel.id is
    // left as it was.
    if (!added.next()) return ChannelAdding::Duplicate;
    channel.id = added.value(0).toLongLong();
    return ChannelAdding::Added;
  });
}

std::vector<AlertChannel> SqlAlertStore::channels() {
  QSqlQuery query = RunSql(*connection_, QStringLiteral("SELECT %1 FROM alert_channels ORDER BY name").arg(kChannelColumns));
  std::vector<AlertChannel> channels;
  while (query.next()) channels.push_back(ChannelOf(query));
  return channels;
}

std::optional<AlertChannel> SqlAlertStore::channel(const QString& name) {
  QSqlQuery query = RunSql(*connection_, QStringLiteral("SELECT %1 FROM alert_channels WHERE name = ?").arg(kChannelColumns),
                           {Text(name)});
  if (!query.next()) return std::nullopt;
  return ChannelOf(query);
}

std::optional<qint64> SqlAlertStore::removeChannel(const QString& name) {
  return inWriteTransaction([&]() -> std::optional<qint64> {
    QSqlQuery found = RunSql(*connection_, QStringLiteral("SELECT id FROM alert_channels WHERE name = ?"), {Text(name)});
    if (!found.next()) return std::nullopt;
    const qlonglong id = found.value(0).toLongLong();
    // finish() releases the SELECT's result before the deletes run on the same connection.
    found.finish();
    // Counting the RETURNING rows gives the result: a channel with three rules returns 3, and one
    // with none returns 0 rather than nullopt.
    QSqlQuery rules = RunSql(*connection_, QStringLiteral("DELETE FROM alert_rules WHERE channel_id = ? RETURNING id"), {id});
    qint64 removed = 0;
    while (rules.next()) ++removed;
    rules.finish();
    // Dependent rows go before the channel row, all in the one transaction, so a failure part way
    // leaves every row in place.
    RunSql(*connection_, QStringLiteral("DELETE FROM deliveries WHERE channel_id = ?"), {id});
    RunSql(*connection_, QStringLiteral("DELETE FROM digests_sent WHERE channel_id = ?"), {id});
    RunSql(*connection_, QStringLiteral("DELETE FROM alert_channels WHERE id = ?"), {id});
    return removed;
  });
}

void SqlAlertStore::noteAttempt(qint64 channelId, qint64 nowMs, const QString& error) {
  // An empty error counts as success: the delivery time is stored and any old error cleared;
  // otherwise only the error is stored and the last delivery time is kept.
  if (error.isEmpty())
    RunSql(*connection_, QStringLiteral("UPDATE alert_channels SET last_delivery_at = ?, last_error = NULL WHERE id = ?"),
           {qlonglong(nowMs), qlonglong(channelId)});
  else
    RunSql(*connection_, QStringLiteral("UPDATE alert_channels SET last_error = ? WHERE id = ?"),
           {Text(error), qlonglong(channelId)});
}

AlertRuleAdding SqlAlertStore::addRule(AlertRule& rule) {
  return inWriteTransaction([&] {
    // A rule names its channel but stores the channel's id; the lookup and the insert share one
    // transaction.
    QSqlQuery channel = RunSql(*connection_, QStringLiteral("SELECT id FROM alert_channels WHERE name = ?"), {Text(rule.channel)});
    if (!channel.next()) return AlertRuleAdding::NoSuchChannel;
    const qlonglong channelId = channel.value(0).toLongLong();
    channel.finish();
    // Findings are stored as one comma-joined text that rules() splits on commas again, so a
    // finding must not contain a comma; no days binds a typed int NULL rather than 0.
    QSqlQuery added = RunSql(*connection_,
                             QStringLiteral("INSERT INTO alert_rules (name, channel_id, findings, days, created_at)"
                                            " VALUES (?, ?, ?, ?, ?) ON CONFLICT (name) DO NOTHING RETURNING id"),
                             {Text(rule.name), channelId, Text(rule.findings.join(QLatin1Char(','))),
                              rule.days ? QVariant(*rule.days) : QVariant(QMetaType::fromType<int>()),
                              qlonglong(rule.createdMs)});
    if (!added.next()) return AlertRuleAdding::Duplicate;
    rule.id = added.value(0).toLongLong();
    return AlertRuleAdding::Added;
  });
}

std::vector<AlertRule> SqlAlertStore::rules() {
  // The join swaps channel_id for the channel's name, which is what AlertRule carries.
  QSqlQuery query = RunSql(*connection_, QStringLiteral(
      "SELECT alert_rules.id, alert_rules.name, alert_channels.name, alert_rules.findings, alert_rules.days,"
      " alert_rules.created_at FROM alert_rules JOIN alert_channels ON alert_channels.id = alert_rules.channel_id"
      " ORDER BY alert_rules.name"));
  std::vector<AlertRule> rules;
  while (query.next()) {
    AlertRule rule;
    rule.id = query.value(0).toLongLong();
    rule.name = query.value(1).toString();
    rule.channel = query.value(2).toString();
    // SkipEmptyParts turns an empty stored text into an empty list: '' gives [] and 'a,b' gives
    // [a, b].
    rule.findings = query.value(3).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!query.value(4).isNull()) rule.days = query.value(4).toInt();
    rule.createdMs = query.value(5).toLongLong();
    rules.push_back(rule);
  }
  return rules;
}

bool SqlAlertStore::removeRule(const QString& name) {
  return inWriteTransaction([&] {
    // RETURNING yields a row only when a rule was deleted, so next() tells whether the name
    // existed.
    return RunSql(*connection_, QStringLiteral("DELETE FROM alert_rules WHERE name = ? RETURNING id"), {Text(name)}).next();
  });
}

// Migration happens while opening, with nowMs passed through; the store then owns the dialect and
// connection.
std::unique_ptr<SqlAlertStore> OpenAlertStore(const DatabaseUrl& url, qint64 nowMs) {
  MigratedConnection opened = OpenMigratedConnection(url, nowMs);
  return std::make_unique<SqlAlertStore>(std::move(opened.dialect), std::move(opened.connection));
}

}  // namespace pralix::desk
