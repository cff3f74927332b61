#pragma once
// The login form of a running pralix-desk as a browser uses it, one request
// at a time over loopback: users added through the real "pralix-desk user
// add", the form fetched for its token, posted back with the token in the
// field and the cookie, and the cookies the answers set.

#include <QByteArray>
#include <QString>

#include "support/raw_http.h"

namespace pralix::desk::test {

inline const QByteArray kRightPassword = "ispravna lozinka 1";
inline const QByteArray kWrongPassword = "pogresna lozinka 1";

// "pralix-desk user add USER" with the password on its standard input.
bool AddUser(const QString& databaseUrl, const QByteArray& user, const QByteArray& password = kRightPassword);

struct LoginForm {
  HttpReply reply;
  QByteArray token;  // the form cookie's value, as the hidden csrf field has it
  QString next;      // the hidden next field, as the browser posts it
};
// GET target (by default /login) with the headers, and the form it shows.
LoginForm FetchLoginForm(quint16 port, const QByteArray& target = "/login", const Headers& headers = {});

// POST /login as the form sends it, next only when given.
QByteArray LoginPost(const QByteArray& user, const QByteArray& password, const QByteArray& csrf, const Headers& headers,
                     const QString& next = QString());
// The headers a browser sends with the form's cookie under that name.
Headers FormCookie(const QByteArray& token, const QByteArray& cookieName = "pralix_desk_login");
// A fresh form, then its POST with the user's password: the answer.
HttpReply LogInOnce(quint16 port, const QByteArray& user, const QByteArray& password, const Headers& extra = {});

// Every value of the answer's headers of that name, in order.
QList<QByteArray> HeaderValues(const HttpReply& reply, const QByteArray& name);
// The whole Set-Cookie that sets or deletes the cookie of exactly that name.
QByteArray SetCookieOf(const HttpReply& reply, const QByteArray& cookieName);
// The value in a Set-Cookie, without its attributes.
QByteArray CookieValueIn(const QByteArray& setCookie);

}  // namespace pralix::desk::test
