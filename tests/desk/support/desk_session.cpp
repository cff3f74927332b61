#include "support/desk_session.h"

#include <QProcess>
#include <QUrl>

namespace pralix::desk::test {
namespace {

const QByteArray kPassword = "ispravna lozinka 1";

// The value of a cookie the answer sets, without its attributes.
QByteArray SetCookieValue(const HttpReply& reply, const QByteArray& cookie) {
  for (const QByteArray& line : reply.head.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon < 0 || line.left(colon).trimmed().compare("Set-Cookie", Qt::CaseInsensitive) != 0) continue;
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (value.startsWith(cookie + '=')) return value.mid(cookie.size() + 1).split(';').first();
  }
  return {};
}

// "pralix-desk user add USER" as an admin; a desk from before roles (a
// benchmark's older build) is asked without --role.
bool AddAdmin(const QString& program, const QString& databaseUrl, const QByteArray& user) {
  for (const QStringList& role : {QStringList{QStringLiteral("--role"), QStringLiteral("admin")}, QStringList{}}) {
    QProcess add;
    add.start(program, QStringList{QStringLiteral("user"), QStringLiteral("add"), QString::fromUtf8(user)} + role +
                           QStringList{QStringLiteral("--database"), databaseUrl});
    add.write(kPassword + '\n');
    add.closeWriteChannel();
    if (!add.waitForFinished(120000)) return false;
    if (add.exitCode() != 2) return add.exitCode() == 0;  // 2: a usage error
  }
  return false;
}

}  // namespace

QByteArray SignIn(quint16 port, const QString& databaseUrl, const QByteArray& user, const QString& program) {
  if (!AddAdmin(program, databaseUrl, user)) return {};
  const QByteArray loginCookie = SetCookieValue(Exchange(port, BuildRequest("GET", "/login", {}, "")), "pralix_desk_login");
  const QByteArray form = "user=" + QUrl::toPercentEncoding(QString::fromUtf8(user)) +
                          "&password=" + QUrl::toPercentEncoding(QString::fromUtf8(kPassword)) + "&csrf=" + loginCookie;
  const HttpReply in = Exchange(port, BuildRequest("POST", "/login",
                                                   {{"Content-Type", "application/x-www-form-urlencoded"},
                                                    {"Cookie", "pralix_desk_login=" + loginCookie}},
                                                   form));
  return in.status == 303 ? SetCookieValue(in, "pralix_desk_session") : QByteArray();
}

Headers SessionCookie(const QByteArray& session) { return {{"Cookie", "pralix_desk_session=" + session}}; }

}  // namespace pralix::desk::test
