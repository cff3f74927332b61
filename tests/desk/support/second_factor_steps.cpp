/*
 * Walks the two-step sign-in over loopback and computes TOTP codes locally with the desk's own
 * auth/totp functions. The secret comes out of the otpauth URI that the command line prints.
 * PasswordStep posts the login form and keeps the pralix_desk_code cookie as the ticket. It then
 * fetches the code form and reads csrf and next from it. CodeStep posts those values back with a
 * code.
 */
#include "support/second_factor_steps.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <set>

#include "auth/totp.h"
#include "support/desk_process.h"

namespace pralix::desk::test {

QByteArray SetUpFromCommandLine(const QString& databaseUrl, const QByteArray& user) {
  const DeskRun run = RunDesk({QStringLiteral("user"), QStringLiteral("totp"), QString::fromUtf8(user),
                               QStringLiteral("--database"), databaseUrl});
  // trimmed() drops the trailing newline of the printed URI.
  return run.exitCode == 0 ? run.out.trimmed() : QByteArray();
}

QByteArray SecretOf(const QByteArray& uri) {
  return QUrlQuery(QUrl(QString::fromUtf8(uri))).queryItemValue(QStringLiteral("secret")).toLatin1();
}

QByteArray CodeAt(const QByteArray& secret, qint64 msSinceEpoch) {
  // Invalid base32 gives an empty key, which still yields some code rather than failing.
  return HotpCode(FromBase32(secret).value_or(QByteArray()), TotpStep(msSinceEpoch));
}

QByteArray NextCode(const QByteArray& secret) {
  // One step ahead of now, so it cannot already have been used at the present step.
  return CodeAt(secret, QDateTime::currentMSecsSinceEpoch() + kTotpStepMs);
}

QByteArray WrongCode(const QByteArray& secret) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  std::set<QByteArray> near;
  // Collects the codes for five steps, from two before now to two after.
  for (int steps = -2; steps <= 2; ++steps) near.insert(CodeAt(secret, now + steps * kTotpStepMs));
  // Counts up from the zero-padded 0. At most five codes are excluded, so some candidate among the
  // first six is returned.
  for (int candidate = 0;; ++candidate) {
    const QByteArray code = QByteArray::number(candidate).rightJustified(kTotpDigits, '0');
    if (!near.count(code)) return code;
  }
}

QByteArray HiddenValue(const QByteArray& page, const QByteArray& name) {
  // The name is escaped so dots or other regex characters in it match literally.
  const QRegularExpression field(QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"([^\"]*)\">")
                                     .arg(QRegularExpression::escape(QString::fromLatin1(name))));
  // Only &amp; is turned back into &; other entities stay as the page wrote them.
  return field.match(QString::fromUtf8(page)).captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")).toUtf8();
}

HalfSignedIn PasswordStep(quint16 port, const QByteArray& user, const QByteArray& password, const QString& next) {
  const LoginForm form = FetchLoginForm(port);
  HalfSignedIn half;
  half.reply = Exchange(port, LoginPost(user, password, form.token, FormCookie(form.token), next));
  half.ticket = CookieValueIn(SetCookieOf(half.reply, "pralix_desk_code"));
  // No code cookie, as after a wrong password, returns with just the reply filled.
  if (half.ticket.isEmpty()) return half;
  const HttpReply page =
      Exchange(port, BuildRequest("GET", half.reply.header("Location"), {{"Cookie", "pralix_desk_code=" + half.ticket}}, ""));
  half.formToken = HiddenValue(page.body, "csrf");
  half.next = QString::fromUtf8(HiddenValue(page.body, "next"));
  return half;
}

QByteArray CodePost(const QByteArray& ticket, const QByteArray& formToken, const QByteArray& code, const QString& next) {
  // formToken goes into the body as given; the code and next are percent-encoded.
  QByteArray body = "csrf=" + formToken + "&code=" + QUrl::toPercentEncoding(QString::fromUtf8(code));
  // A null next omits the field, while an empty but non-null next sends "next=".
  if (!next.isNull()) body += "&next=" + QUrl::toPercentEncoding(next);
  Headers headers{{"Content-Type", "application/x-www-form-urlencoded"}};
  if (!ticket.isEmpty()) headers.append({"Cookie", "pralix_desk_code=" + ticket});
  return BuildRequest("POST", "/login/code", headers, body);
}

HttpReply CodeStep(quint16 port, const HalfSignedIn& half, const QByteArray& code) {
  return Exchange(port, CodePost(half.ticket, half.formToken, code, half.next));
}

}  // namespace pralix::desk::test
