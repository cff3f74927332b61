/*
 * Drives the desk's login over raw HTTP as a browser would. FetchLoginForm gets the page and picks
 * up the form cookie and the hidden next field. LoginPost builds the urlencoded POST, which
 * carries that token both as the csrf field and, through FormCookie, as a cookie. LogInOnce chains
 * the two. HeaderValues, SetCookieOf and CookieValueIn read cookies back out of the raw reply
 * head, and AddUser creates the admin that a login needs through the real binary.
 */
#include "support/login_form.h"

#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace pralix::desk::test {

bool AddUser(const QString& databaseUrl, const QByteArray& user, const QByteArray& password) {
  QProcess add;
  add.start(QStringLiteral(PRALIX_DESK_BIN),
            {QStringLiteral("user"), QStringLiteral("add"), QString::fromUtf8(user), QStringLiteral("--role"),
             QStringLiteral("admin"), QStringLiteral("--database"), databaseUrl});
  add.write(password + '\n');
  add.closeWriteChannel();
  // True only when the command ends within two minutes, does not crash and exits 0.
  return add.waitForFinished(120000) && add.exitStatus() == QProcess::NormalExit && add.exitCode() == 0;
}

LoginForm FetchLoginForm(quint16 port, const QByteArray& target, const Headers& headers) {
  LoginForm form;
  form.reply = Exchange(port, BuildRequest("GET", target, headers, ""));
  // The __Host- name is tried first, then the plain name, so the token is found under either
  // cookie name.
  const QByteArray setCookie = SetCookieOf(form.reply, "__Host-pralix_desk_login");
  form.token = CookieValueIn(setCookie.isEmpty() ? SetCookieOf(form.reply, "pralix_desk_login") : setCookie);
  // Unescaping replaces &amp; last, so "&amp;lt;" becomes "&lt;" rather than "<", as the browser
  // would post it. A page with no hidden next field leaves next without text.
  const QRegularExpressionMatch next =
      QRegularExpression(QStringLiteral("<input type=\"hidden\" name=\"next\" value=\"([^\"]*)\">"))
          .match(QString::fromUtf8(form.reply.body));
  // The page escapes & < > " and '; the browser posts the text they stand for.
  form.next = next.captured(1)
                  .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                  .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
                  .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                  .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                  .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  return form;
}

QByteArray LoginPost(const QByteArray& user, const QByteArray& password, const QByteArray& csrf, const Headers& headers,
                     const QString& next) {
  // User and password are percent-encoded from UTF-8; csrf goes in as it is.
  QByteArray body = "user=" + QUrl::toPercentEncoding(QString::fromUtf8(user)) +
                    "&password=" + QUrl::toPercentEncoding(QString::fromUtf8(password)) + "&csrf=" + csrf;
  // A null next leaves the field out; an empty but non-null next still sends "next=".
  if (!next.isNull()) body += "&next=" + QUrl::toPercentEncoding(next);
  // The form's Content-Type comes first, then the caller's headers.
  return BuildRequest("POST", "/login", Headers{{"Content-Type", "application/x-www-form-urlencoded"}} + headers, body);
}

Headers FormCookie(const QByteArray& token, const QByteArray& cookieName) { return {{"Cookie", cookieName + '=' + token}}; }

HttpReply LogInOnce(quint16 port, const QByteArray& user, const QByteArray& password, const Headers& extra) {
  const LoginForm form = FetchLoginForm(port);
  return Exchange(port, LoginPost(user, password, form.token, FormCookie(form.token) + extra));
}

QList<QByteArray> HeaderValues(const HttpReply& reply, const QByteArray& name) {
  QList<QByteArray> values;
  for (const QByteArray& line : reply.head.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    // Header names compare without regard to case; values are trimmed, which also drops a trailing
    // carriage return.
    if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) values += line.mid(colon + 1).trimmed();
  }
  return values;
}

QByteArray SetCookieOf(const HttpReply& reply, const QByteArray& cookieName) {
  for (const QByteArray& value : HeaderValues(reply, "Set-Cookie"))
    if (value.startsWith(cookieName + '=')) return value;
  return QByteArray();
}

// Takes the text after the first '=' up to the first ';', e.g. "a=b=c; Path=/" gives "b=c"; with
// no '=', indexOf gives -1, so the text starts at 0.
QByteArray CookieValueIn(const QByteArray& setCookie) { return setCookie.mid(setCookie.indexOf('=') + 1).split(';').first(); }

}  // namespace pralix::desk::test
