/*
 * Runs the second step of the sign-in. afterPassword gives a person with a factor a signed ticket
 * cookie and a redirect to the code page. handle serves that page: a GET shows the form while the
 * ticket holds, and a POST goes to attempt. attempt checks the content type, size, ticket, csrf
 * token, throttle and code in that order. Only a taken code reaches LoginService::conclude; the
 * answer then sets the session cookie and clears the spent sign-in cookies.
 */
#include "auth/second_factor_sign_in.h"

#include <QUrl>

#include "auth/code_page.h"
#include "auth/cookies.h"
#include "auth/login_next.h"
#include "auth/login_page.h"
#include "auth/posted_form_token.h"
#include "auth/second_factor_tokens.h"
#include "auth/secret_text.h"
#include "records/fleet_filter.h"
#include "records/request_headers.h"
#include "store/audit_actions.h"
#include "store/second_factor_actions.h"

namespace pralix::desk {
namespace {

// The code's form is a few hundred bytes, as the login's.
constexpr qsizetype kMaxCodeBodyBytes = 8 * 1024;

// Used for both Wrong and UsedBefore, so the page does not tell a replayed code from a mistyped
// one.
const QString kWrongCode = QStringLiteral(
    "Pogre\u0161an kod, ili kod koji je ve\u0107 upotrebljen. / Wrong code, or a code used already.");
const QString kFormExpired =
    QStringLiteral("Obrazac je istekao, poku\u0161ajte ponovo. / The form expired; please try again.");

// Rounds up to whole minutes so the wait is never understated: 61 s gives 2 min, 60 s gives 1.
QString TooManyFailures(qint64 waitSeconds) {
  const qint64 minutes = (waitSeconds + 59) / 60;
  return QStringLiteral("Previ\u0161e neuspelih poku\u0161aja; poku\u0161ajte ponovo za %1 min. / "
                        "Too many failed attempts; try again in %1 min.")
      .arg(minutes);
}

HttpAnswer Plain(int status, const QByteArray& text) { return {status, text + '\n', {}}; }

// The open pages are not kept by the router's no-store: these say so themselves.
HttpAnswer NotKept(HttpAnswer answer) {
  answer.headers.emplaceBack("Cache-Control", "no-store");
  return answer;
}

// next is first reduced to a local path, and "/" needs no query. An encoded next over
// kMaxNextBytes is dropped whole rather than cut, which lands on the bare code page.
QByteArray CodeLocation(const QString& next) {
  const QString local = SafeLocalPath(next);
  if (local == QLatin1String("/")) return kCodePath;
  const QByteArray location = QByteArray(kCodePath) + "?next=" + QUrl::toPercentEncoding(local);
  return location.size() > kMaxNextBytes ? QByteArray(kCodePath) : location;
}

// A 303 suits the GET, which can simply be sent on. Any other status, such as the POST's 403, gets
// a page with an escaped link to the login built from next.
HttpAnswer SignInAgain(int status, const QString& next) {
  HttpAnswer answer{status, {}, {}};
  const QByteArray login = LoginLocation(NextLocation(next));
  if (status == 303) {
    answer.body = "sign in first\n";
    answer.headers.emplaceBack("Location", login);
  } else {
    answer.body = QStringLiteral("<!DOCTYPE html>\n<html lang=\"sr\">\n<head>\n<meta charset=\"utf-8\">\n"
                                 "<title>Pralix Desk</title>\n<link rel=\"stylesheet\" href=\"/desk.css\">\n</head>\n"
                                 "<body class=\"login\">\n<main>\n<h1>Pralix Desk</h1>\n"
                                 "<p class=\"error\" role=\"alert\">Prijava je istekla ili je zavr\u0161ena. / "
                                 "The sign-in expired or is complete.</p>\n"
                                 "<p><a href=\"%1\">Prijava / Log in</a></p>\n</main>\n</body>\n</html>\n")
                      .arg(HtmlEscaped(QString::fromLatin1(login)))
                      .toUtf8();
    answer.headers.emplaceBack("Content-Type", "text/html; charset=utf-8");
  }
  return NotKept(answer);
}

}  // namespace

SecondFactorSignIn::SecondFactorSignIn(SecondFactor& factor, LoginService& logins, AuditTrail& audit,
                                       QList<QHostAddress> trustedProxies)
    : factor_(factor), logins_(logins), audit_(audit), trustedProxies_(std::move(trustedProxies)) {}

std::optional<HttpAnswer> SecondFactorSignIn::afterPassword(const HttpRequest& request, const QString& user,
                                                            const QString& next) {
  const std::optional<TotpEntry> factor = factor_.of(user);
  // With no factor, the caller goes on with the ordinary sign-in.
  if (!factor) return std::nullopt;
  const bool secure = CameOverTls(request, trustedProxies_);
  HttpAnswer answer = Plain(303, "the code is next");
  answer.headers.emplaceBack("Location", CodeLocation(next));
  // The ticket cookie is scoped to the login path and lives for the ticket's lifetime in whole
  // seconds. Secure follows whether the request came over TLS, directly or through a trusted
  // proxy.
  answer.headers.emplaceBack("Set-Cookie", SetCookie(kSignInTicketCookie, factor_.ticketFor(user, *factor), kLoginPath,
                                                     int(kSignInTicketLifetimeMs / 1000), secure));
  return NotKept(answer);
}

HttpAnswer SecondFactorSignIn::form(int status, const QByteArray& ticket, const QString& next, const QString& message) {
  // The csrf token is a MAC of the ticket, so nothing is stored for it and a form fits only the
  // ticket it was shown with.
  HttpAnswer page{status, CodePageHtml(factor_.codeFormToken(ticket), next, message), {}};
  page.headers.emplaceBack("Content-Type", "text/html; charset=utf-8");
  return NotKept(page);
}

HttpAnswer SecondFactorSignIn::handle(const HttpRequest& request, const Viewer&) {
  if (request.method == "POST") return attempt(request);
  const QString next = QueryValue(request.query, "next").value_or(QStringLiteral("/"));
  const std::optional<QByteArray> ticket = SoleCookieValue(request, kSignInTicketCookie);
  // A missing, forged or stale ticket, or one no longer matching the person's factor, sends the
  // browser back to the login.
  if (!ticket || !factor_.ticketUser(*ticket)) return SignInAgain(303, next);
  return form(200, *ticket, next, QString());
}

HttpAnswer SecondFactorSignIn::attempt(const HttpRequest& request) {
  if (!IsAcceptedFormContentType(HeaderValue(request, "Content-Type").value_or(QByteArray())))
    return Plain(415, "the code's form comes as application/x-www-form-urlencoded");
  if (request.body.size() > kMaxCodeBodyBytes) return Plain(413, "the code's form is too large");
  const QString next = QueryValue(request.body, "next").value_or(QStringLiteral("/"));
  const std::optional<QByteArray> ticket = SoleCookieValue(request, kSignInTicketCookie);
  const std::optional<QString> user = ticket ? factor_.ticketUser(*ticket) : std::nullopt;
  if (!user) return SignInAgain(403, next);
  const QByteArray sent = PostedFormToken(request);
  // A mismatched token shows the form again with the right token for this ticket, before the
  // throttle or the code is consulted.
  if (!ConstantTimeEquals(sent, factor_.codeFormToken(*ticket))) return form(403, *ticket, next, kFormExpired);

  const QString address = audit_.addressOf(request);
  // The throttle is asked before the code is looked at, so while it refuses, no code is tried at
  // all.
  const LoginService::Admission admission = logins_.admit(*user, address);
  if (admission.waitMs) {
    audit_.signIn(request, *user, audit::kSignInThrottled);
    // Milliseconds are rounded up to seconds for Retry-After: 1500 ms gives 2.
    const qint64 seconds = (*admission.waitMs + 999) / 1000;
    HttpAnswer refused = form(429, *ticket, next, TooManyFailures(seconds));
    refused.headers.emplaceBack("Retry-After", QByteArray::number(seconds));
    return refused;
  }
  // Only Taken passes. Taking the step changes the factor's last step, which is part of the
  // ticket's MAC, so this ticket no longer validates afterwards.
  if (factor_.check(*user, QueryValue(request.body, "code").value_or(QString())) != CodeCheck::Taken) {
    audit_.signIn(request, *user, audit::kSecondFactorFailed);
    return form(403, *ticket, next, kWrongCode);
  }
  const std::optional<Sessions::Started> session = logins_.conclude(*user, address, true, true);
  // The ticket is already spent here, so after a 503 the person starts again from the password.
  if (!session) return Plain(503, "the session could not start; try again later");
  audit_.signIn(request, *user, audit::kSignIn);
  const bool secure = CameOverTls(request, trustedProxies_);
  HttpAnswer welcome = Plain(303, "signed in");
  welcome.headers.emplaceBack("Location", NextLocation(next));
  welcome.headers.emplaceBack("Set-Cookie", SetCookie(kSessionCookie, session->id, "/", -1, secure));
  // The ticket and login cookies are cleared under the path they are deleted on, the login path,
  // matching where they were set.
  for (const char* spent : {kSignInTicketCookie, kLoginCookie})
    welcome.headers.emplaceBack("Set-Cookie", DeleteCookie(spent, kLoginPath, secure));
  // The unprefixed session and login names are cleared too, each only when DeleteUnprefixedCookie
  // yields a header for it.
  for (const auto& [name, path] : {std::pair(kSessionCookie, "/"), std::pair(kLoginCookie, kLoginPath)})
    if (const std::optional<QByteArray> gone = DeleteUnprefixedCookie(name, path, secure))
      welcome.headers.emplaceBack("Set-Cookie", *gone);
  return NotKept(welcome);
}

}  // namespace pralix::desk
