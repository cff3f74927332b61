/*
 * Renders users and tokens for the list commands as text lines of fields separated by two spaces.
 * Users can also come as a compact JSON array with a closing newline. Times are formatted as RFC
 * 3339 from their millisecond fields. A dealer, a disabled mark and a totp mark appear only when
 * they apply.
 */
#include "cli/account_listing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "records/utc_time.h"

namespace pralix::desk {

QString UsersTable(const std::vector<UserEntry>& users) {
  QString text;
  for (const UserEntry& user : users) {
    text += user.name + QStringLiteral("  ") + FormatRfc3339(user.createdMs) + QStringLiteral("  ") + RoleName(user.scope.role);
    // The dealer follows the role after a single space, e.g. "technician ACME".
    if (!user.scope.dealer.isEmpty()) text += QLatin1Char(' ') + user.scope.dealer;
    if (user.disabled) text += QStringLiteral("  disabled");
    if (user.totp) text += QStringLiteral("  totp");
    text += QLatin1Char('\n');
  }
  return text;
}

QByteArray UsersJson(const std::vector<UserEntry>& users) {
  QJsonArray array;
  for (const UserEntry& user : users)
    array.append(QJsonObject{{QStringLiteral("name"), user.name},
                             {QStringLiteral("role"), RoleName(user.scope.role)},
                             {QStringLiteral("dealer"), user.scope.dealer.isEmpty() ? QJsonValue() : QJsonValue(user.scope.dealer)},
                             {QStringLiteral("disabled"), user.disabled},
                             {QStringLiteral("totp"), user.totp}});
  // Compact output keeps the whole array on one line, then the newline.
  return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
}

QString TokensTable(const std::vector<TokenEntry>& tokens) {
  QString text;
  for (const TokenEntry& token : tokens) {
    text += QStringLiteral("%1  created %2  last used %3")
                .arg(token.name, FormatRfc3339(token.createdMs),
                     token.lastUsedMs ? FormatRfc3339(*token.lastUsedMs) : QStringLiteral("never"));
    if (!token.scope.dealer.isEmpty()) text += QStringLiteral("  dealer ") + token.scope.dealer;
    text += QLatin1Char('\n');
  }
  return text;
}

}  // namespace pralix::desk
