#include "support/people_pages.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include "store/database_url.h"
#include "store/desk_store.h"
#include "store/sql_connection.h"
#include "support/desk_process.h"
#include "support/login_form.h"

namespace pralix::desk::test {
namespace {

Headers CookieOf(const PageSession& session) { return {{"Cookie", "pralix_desk_session=" + session.cookie}}; }

QByteArray Encoded(const FormFields& fields) {
  QByteArray body;
  for (const auto& [name, value] : fields) {
    if (!body.isEmpty()) body += '&';
    body += name + '=' + QUrl::toPercentEncoding(value);
  }
  return body;
}

QByteArray Captured(const HttpReply& reply, const QString& pattern) {
  return QRegularExpression(pattern).match(QString::fromUtf8(reply.body)).captured(1).toUtf8();
}

}  // namespace

PageSession SignInAs(quint16 port, const QByteArray& user, const QByteArray& password) {
  PageSession session;
  const HttpReply in = LogInOnce(port, user, password);
  if (in.status != 303) return session;
  session.cookie = CookieValueIn(SetCookieOf(in, "pralix_desk_session"));
  session.csrf = Captured(GetPage(port, "/account", session), QStringLiteral("name=\"csrf\" value=\"([^\"]+)\""));
  return session;
}

HttpReply GetPage(quint16 port, const QByteArray& target, const PageSession& session) {
  return Exchange(port, BuildRequest("GET", target, CookieOf(session), ""));
}

HttpReply PostPage(quint16 port, const QByteArray& path, const PageSession& session, const FormFields& fields) {
  return Exchange(port, BuildRequest("POST", path,
                                     Headers{{"Content-Type", "application/x-www-form-urlencoded"}} + CookieOf(session),
                                     Encoded(FormFields{{"csrf", QString::fromLatin1(session.csrf)}} + fields)));
}

QByteArray OneTimeLinkIn(const HttpReply& reply) {
  return Captured(reply, QStringLiteral("id=\"one-time-link\"[^>]*value=\"(?:https?://[^/\"]+)?(/welcome/[A-Za-z0-9_-]+)\""));
}

QByteArray ShownSecret(const HttpReply& reply, const char* id) {
  return Captured(reply, QStringLiteral("id=\"%1\"[^>]*value=\"([^\"]+)\"").arg(QLatin1String(id)));
}

HttpReply UseLink(quint16 port, const QByteArray& linkPath, const QByteArray& password) {
  const QString text = QString::fromUtf8(password);
  return Exchange(port, BuildRequest("POST", linkPath, {{"Content-Type", "application/x-www-form-urlencoded"}},
                                     Encoded({{"password", text}, {"again", text}})));
}

QStringList Rows(const QString& databaseUrl, const QString& statement) {
  QString error;
  const std::optional<DatabaseUrl> url = ParseDatabaseUrl(databaseUrl, &error);
  if (!url) return {QStringLiteral("failed: ") + error};
  try {
    SqlConnection connection(*url, *DialectFor(url->kind));
    QSqlQuery query(connection.database());
    if (!query.exec(statement)) return {QStringLiteral("failed: ") + statement};
    QStringList rows;
    while (query.next()) {
      QStringList columns;
      for (int i = 0; i < query.record().count(); ++i) columns += query.value(i).toString();
      rows += columns.join(QLatin1Char('|'));
    }
    return rows;
  } catch (const StoreFailure& failure) {
    return {QStringLiteral("failed: ") + failure.message()};
  }
}

QStringList PeopleState(const QString& databaseUrl) {
  QStringList state;
  for (const char* statement :
       {"SELECT name, role, dealer, disabled, password_hash FROM users ORDER BY name",
        "SELECT name, dealer, token_hash FROM api_tokens ORDER BY name",
        "SELECT token_hash, user_id, used_at FROM one_time_links ORDER BY token_hash",
        "SELECT id_hash, user_id FROM sessions ORDER BY id_hash"})
    state += QString::fromLatin1(statement) + QStringLiteral(": ") +
             Rows(databaseUrl, QString::fromLatin1(statement)).join(QStringLiteral("; "));
  return state;
}

bool AddDealer(const QString& databaseUrl, const QString& code, const QString& name) {
  return RunDesk({QStringLiteral("dealer"), QStringLiteral("add"), code, name, QStringLiteral("--database"), databaseUrl})
             .exitCode == 0;
}

}  // namespace pralix::desk::test
