#pragma once
// A signed-in session on a running pralix-desk, had as a person has it: the
// user added through the real "pralix-desk user add", the login form fetched
// and posted over loopback.

#include <QByteArray>
#include <QString>

#include "records/access_scope.h"
#include "support/raw_http.h"

namespace pralix::desk::test {

// The pralix_desk_session cookie's value, or empty when the user could not
// be added or the login was refused.  program adds the user: the same build
// as the desk on port.
QByteArray SignIn(quint16 port, const QString& databaseUrl, const QByteArray& user = "ana",
                  const QString& program = QStringLiteral(PRALIX_DESK_BIN));

// The person added through "pralix-desk user add USER --role ROLE
// [--dealer CODE]", signed in: the session cookie's value, or empty.
QByteArray SignInWithScope(quint16 port, const QString& databaseUrl, const QByteArray& user, const AccessScope& scope);

// The headers that carry a session.
Headers SessionCookie(const QByteArray& session);

}  // namespace pralix::desk::test
