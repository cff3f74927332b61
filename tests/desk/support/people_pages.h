#pragma once
// The people pages of a running pralix-desk as a person uses them, one
// request at a time over loopback: a signed-in person's cookie and the
// csrf token their forms carry, forms posted as a browser posts them, a
// one-time link read off the page and used; and what the database holds,
// read straight from it, to compare before and after.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "support/raw_http.h"

namespace pralix::desk::test {

using FormFields = QList<QPair<QByteArray, QString>>;

struct PageSession {
  QByteArray cookie;  // the session cookie's value; empty when the sign-in failed
  QByteArray csrf;    // as the forms of its pages carry it
  bool ok() const { return !cookie.isEmpty() && !csrf.isEmpty(); }
};

// Signs in through /login and reads the csrf token off /account.
PageSession SignInAs(quint16 port, const QByteArray& user, const QByteArray& password);

HttpReply GetPage(quint16 port, const QByteArray& target, const PageSession& session);
// A POST form with the session's cookie and csrf field, urlencoded as a browser sends it.
HttpReply PostPage(quint16 port, const QByteArray& path, const PageSession& session, const FormFields& fields);

// A POST of a form that carries a file, as a browser sends it:
// multipart/form-data, the session's csrf field first (unless session.csrf
// is empty), then the fields, then the file's part.
struct FormFile {
  QByteArray field;
  QByteArray fileName;
  QByteArray bytes;
};
HttpReply PostFilePage(quint16 port, const QByteArray& path, const PageSession& session, const FormFields& fields,
                       const FormFile& file);

// A person the admin adds on /users with role and dealer, their password
// set through their own one-time link, signed in; not ok() when a step failed.
PageSession AddPersonAndSignIn(quint16 port, const PageSession& admin, const QString& name, const QString& role,
                               const QString& dealer, const QByteArray& password);

// The path of the one-time link a /users answer shows ("/welcome/..."), or empty.
QByteArray OneTimeLinkIn(const HttpReply& reply);
// The secret shown once under id (a new API token), or empty.
QByteArray ShownSecret(const HttpReply& reply, const char* id);
// POST of the link's form: the password twice.
HttpReply UseLink(quint16 port, const QByteArray& linkPath, const QByteArray& password);

// Reads from the database at url, one statement, each row's columns joined
// by "|"; a failed statement gives one row "failed: ...".
QStringList Rows(const QString& databaseUrl, const QString& statement);
// Everything about people, tokens, links and sessions, in a fixed order:
// what must not move when an action is refused.
QStringList PeopleState(const QString& databaseUrl);
// "pralix-desk dealer add CODE NAME".
bool AddDealer(const QString& databaseUrl, const QString& code, const QString& name);

}  // namespace pralix::desk::test
