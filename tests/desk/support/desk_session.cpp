#include "support/desk_session.h"

#include <QProcess>

#include "support/desk_database_rig.h"
#include "support/login_form.h"

namespace pralix::desk::test {
namespace {

// "pralix-desk user add USER" as an admin; a desk from before roles (a
// benchmark's older build) is asked without --role.
bool AddAdmin(const QString& program, const QString& databaseUrl, const QByteArray& user) {
  for (const QStringList& role : {QStringList{QStringLiteral("--role"), QStringLiteral("admin")}, QStringList{}}) {
    QProcess add;
    add.start(program, QStringList{QStringLiteral("user"), QStringLiteral("add"), QString::fromUtf8(user)} + role +
                           QStringList{QStringLiteral("--database"), databaseUrl});
    add.write(kRightPassword + '\n');
    add.closeWriteChannel();
    if (!add.waitForFinished(120000)) return false;
    if (add.exitCode() != 2) return add.exitCode() == 0;  // 2: a usage error
  }
  return false;
}

// The session cookie of the login form posted with the user's password.
QByteArray LoggedIn(quint16 port, const QByteArray& user) {
  const HttpReply in = LogInOnce(port, user, kRightPassword);
  return in.status == 303 ? CookieValueIn(SetCookieOf(in, "pralix_desk_session")) : QByteArray();
}

}  // namespace

QByteArray SignIn(quint16 port, const QString& databaseUrl, const QByteArray& user, const QString& program) {
  if (!AddAdmin(program, databaseUrl, user)) return {};
  return LoggedIn(port, user);
}

QByteArray SignInWithScope(quint16 port, const QString& databaseUrl, const QByteArray& user, const AccessScope& scope) {
  QStringList args{QStringLiteral("user"), QStringLiteral("add"), QString::fromUtf8(user), QStringLiteral("--role"),
                   RoleName(scope.role)};
  if (!scope.dealer.isEmpty()) args += {QStringLiteral("--dealer"), scope.dealer};
  if (RunDeskOn(databaseUrl, args, kRightPassword + '\n').exitCode != 0) return {};
  return LoggedIn(port, user);
}

Headers SessionCookie(const QByteArray& session) { return {{"Cookie", "pralix_desk_session=" + session}}; }

}  // namespace pralix::desk::test
