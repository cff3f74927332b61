/*
 * Drives the desk's people pages over loopback HTTP, with one new connection per request through
 * Exchange. SignInAs builds a PageSession from the session cookie and the csrf token. GetPage,
 * PostPage and PostFilePage then attach that session to every request. AddPersonAndSignIn chains
 * four steps: the admin's add-person post, the one-time link read from its answer, the password
 * set through that link, and a fresh sign-in as the new person. Values are pulled out of pages
 * with regular expressions over the body. PeopleState and AddDealer skip HTTP: they read tables
 * through SqlRows and run the desk's command line.
 */
#include "support/people_pages.h"

#include <QRegularExpression>
#include <QUrl>

#include "support/desk_database_rig.h"
#include "support/desk_process.h"
#include "support/login_form.h"

namespace pralix::desk::test {
namespace {

// The cookie name must match the one SignInAs reads from Set-Cookie. A failed session still sends
// the header, with an empty value after the '='.
Headers CookieOf(const PageSession& session) { return {{"Cookie", "pralix_desk_session=" + session.cookie}}; }

// Fields are joined in the given order with '&'. Only values are percent-encoded; names go as
// given. For example {{"a","x y"},{"b","&"}} gives "a=x%20y&b=%26".
QByteArray Encoded(const FormFields& fields) {
  QByteArray body;
  for (const auto& [name, value] : fields) {
    if (!body.isEmpty()) body += '&';
    body += name + '=' + QUrl::toPercentEncoding(value);
  }
  return body;
}

// Returns the first capture group. When nothing matches, captured(1) is empty, so the result is
// empty bytes rather than an error.
QByteArray Captured(const HttpReply& reply, const QString& pattern) {
  return QRegularExpression(pattern).match(QString::fromUtf8(reply.body)).captured(1).toUtf8();
}

}  // namespace

PageSession SignInAs(quint16 port, const QByteArray& user, const QByteArray& password) {
  PageSession session;
  const HttpReply in = LogInOnce(port, user, password);
  // Sign-in succeeds only as a 303 redirect. Any other status leaves both fields empty, so ok() is
  // false.
  if (in.status != 303) return session;
  session.cookie = CookieValueIn(SetCookieOf(in, "pralix_desk_session"));
  // The csrf token is read from /account with the new cookie, so the cookie must be set before
  // this call.
  session.csrf = Captured(GetPage(port, "/account", session), QStringLiteral("name=\"csrf\" value=\"([^\"]+)\""));
  return session;
}

HttpReply GetPage(quint16 port, const QByteArray& target, const PageSession& session) {
  return Exchange(port, BuildRequest("GET", target, CookieOf(session), ""));
}

HttpReply PostPage(quint16 port, const QByteArray& path, const PageSession& session, const FormFields& fields) {
  // The csrf field is prepended to the caller's fields, so it always comes first in the body. A
  // caller's own "csrf" field would follow it as a second one.
  return Exchange(port, BuildRequest("POST", path,
                                     Headers{{"Content-Type", "application/x-www-form-urlencoded"}} + CookieOf(session),
                                     Encoded(FormFields{{"csrf", QString::fromLatin1(session.csrf)}} + fields)));
}

HttpReply PostFilePage(quint16 port, const QByteArray& path, const PageSession& session, const FormFields& fields,
                       const FormFile& file) {
  // The parts must not contain this boundary line, or the server would split the body there.
  const QByteArray boundary = "----PralixDeskTestBoundary7MA4YWxkTrZu0gW";
  QByteArray body;
  const auto part = [&](const QByteArray& disposition, const QByteArray& bytes) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; " + disposition + "\r\n";
    // Only the file's part gets a Content-Type; it is chosen by "filename=" appearing in its
    // disposition.
    if (disposition.contains("filename=")) body += "Content-Type: text/csv\r\n";
    body += "\r\n" + bytes + "\r\n";
  };
  // Skipping the csrf part when the session has none lets a test post a file form with no token.
  if (!session.csrf.isEmpty()) part("name=\"csrf\"", session.csrf);
  for (const auto& [name, value] : fields) part("name=\"" + name + "\"", value.toUtf8());
  part("name=\"" + file.field + "\"; filename=\"" + file.fileName + "\"", file.bytes);
  // The closing delimiter is the boundary with "--" on both sides.
  body += "--" + boundary + "--\r\n";
  return Exchange(port, BuildRequest("POST", path,
                                     Headers{{"Content-Type", "multipart/form-data; boundary=" + boundary}} + CookieOf(session),
                                     body));
}

PageSession AddPersonAndSignIn(quint16 port, const PageSession& admin, const QString& name, const QString& role,
                               const QString& dealer, const QByteArray& password) {
  const HttpReply added = PostPage(port, "/users", admin,
                                   {{"action", QStringLiteral("add-person")}, {"name", name}, {"role", role}, {"dealer", dealer}});
  const QByteArray link = OneTimeLinkIn(added);
  // An empty link, or a password step not answered 200, gives a default PageSession, which is not
  // ok().
  if (link.isEmpty() || UseLink(port, link, password).status != 200) return PageSession();
  // The person's name doubles as the user name for the sign-in.
  return SignInAs(port, name.toUtf8(), password);
}

QByteArray OneTimeLinkIn(const HttpReply& reply) {
  return Captured(reply, QStringLiteral("id=\"one-time-link\"[^>]*value=\"(?:https?://[^/\"]+)?(/welcome/[A-Za-z0-9_-]+)\""));
}

QByteArray ShownSecret(const HttpReply& reply, const char* id) {
  // The id is put into the pattern unescaped, so regex characters in it act as pattern.
  return Captured(reply, QStringLiteral("id=\"%1\"[^>]*value=\"([^\"]+)\"").arg(QLatin1String(id)));
}

HttpReply UseLink(quint16 port, const QByteArray& linkPath, const QByteArray& password) {
  const QString text = QString::fromUtf8(password);
  // No cookie is sent; the link path alone identifies the person. The same password fills both
  // "password" and "again".
  return Exchange(port, BuildRequest("POST", linkPath, {{"Content-Type", "application/x-www-form-urlencoded"}},
                                     Encoded({{"password", text}, {"again", text}})));
}

QStringList Rows(const QString& databaseUrl, const QString& statement) { return SqlRows(databaseUrl, statement, QString()); }

QStringList PeopleState(const QString& databaseUrl) {
  QStringList state;
  // Each query orders by a column, so two reads of unchanged tables give equal lists. Each entry
  // is the statement's text, then its rows joined by "; ".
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
  // Success is judged only by exit code 0.
  return RunDesk({QStringLiteral("dealer"), QStringLiteral("add"), code, name, QStringLiteral("--database"), databaseUrl})
             .exitCode == 0;
}

}  // namespace pralix::desk::test
