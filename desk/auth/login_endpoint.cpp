/*
 * Serves the login form and its posts. GET shows the form with a fresh token set both in the page
 * and in the login cookie; POST checks content type, size and that double-submitted token, asks
 * LoginService whether this user and address may try yet, then hands the password to
 * PasswordCheckRunner. Its callback may pass to the second factor, otherwise it concludes the
 * attempt, audits it and sets the session cookie.
 */
#include "auth/login_endpoint.h"

#include "auth/cookies.h"
#include "auth/login_next.h"
#include "auth/login_page.h"
#include "auth/posted_form_token.h"
#include "auth/secret_text.h"
#include "http/page_handler.h"
#include "records/fleet_filter.h"
#include "records/received_post.h"
#include "records/request_headers.h"
#include "store/audit_actions.h"

namespace pralix::desk {
namespace {

const QString kWrongCredentials =
    QStringLiteral("Pogre\u0161an korisnik ili lozinka. / Wrong user or password.");
const QString kFormExpired =
    QStringLiteral("Obrazac je istekao, poku\u0161ajte ponovo. / The form expired; please try again.");

QString TooManyFailures(qint64 waitSeconds) {
  // Rounds up to whole minutes: 61 seconds shows 2 min, 60 shows 1, so the wait shown is never
  // shorter than the one left.
  const qint64 minutes = (waitSeconds + 59) / 60;
  return QStringLiteral("Previ\u0161e neuspelih prijava; poku\u0161ajte ponovo za %1 min. / "
                        "Too many failed logins; try again in %1 min.")
      .arg(minutes);
}

// Status, the text with a newline added, and no headers.
HttpAnswer Plain(int status, const QByteArray& text) { return {status, text + '\n', {}}; }

}  // namespace

LoginEndpoint::LoginEndpoint(LoginService& logins, PasswordCheckRunner& checks, RandomSource& random,
                             QList<QHostAddress> trustedProxies)
    : logins_(logins),
      checks_(checks),
      formTokens_([logins = &logins, random = &random] { return logins->formKey(*random); }, random, logins.clock()),
      trustedProxies_(std::move(trustedProxies)) {}

void LoginEndpoint::handle(const HttpRequest& request, AnswerFunction answer) {
  if (request.method == "GET") {
    // With no next parameter the sign-in leads back to "/".
    return answer(form(request, 200, QueryValue(request.query, "next").value_or(QStringLiteral("/")), QString()));
  }
  if (request.method == "POST") return attempt(request, std::move(answer));
  HttpAnswer notAllowed = Plain(405, "only GET and POST");
  notAllowed.headers.emplaceBack("Allow", "GET, POST");
  answer(notAllowed);
}

HttpAnswer LoginEndpoint::form(const HttpRequest& request, int status, const QString& next, const QString& message) {
  // Each form shown issues a new token and sets it as the login cookie under kLoginPath, so a form
  // shown again after a failed post matches its new cookie.
  const QByteArray token = formTokens_.issue();
  HttpAnswer page{status, LoginPageHtml(token, next, message), {}};
  page.headers.emplaceBack("Content-Type", "text/html; charset=utf-8");
  page.headers.append(
      {"Set-Cookie", SetCookie(kLoginCookie, token, kLoginPath, kLoginCookieSeconds, CameOverTls(request, trustedProxies_))});
  return page;
}

bool LoginEndpoint::formTokenMatches(const HttpRequest& request) {
  const QByteArray sent = PostedFormToken(request);
  const std::optional<QByteArray> cookie = SoleCookieValue(request, kLoginCookie);
  // All must hold: exactly one login cookie, not empty, equal to the posted field in constant
  // time, and still valid to formTokens_; the empty check stops an empty field from matching an
  // empty cookie.
  return cookie && !cookie->isEmpty() && ConstantTimeEquals(sent, *cookie) && formTokens_.valid(sent);
}

void LoginEndpoint::attempt(const HttpRequest& request, AnswerFunction answer) {
  if (!IsAcceptedFormContentType(HeaderValue(request, "Content-Type").value_or(QByteArray())))
    return answer(Plain(415, "the login form comes as application/x-www-form-urlencoded"));
  // The size limit is applied before any field is parsed.
  if (request.body.size() > kMaxLoginBodyBytes) return answer(Plain(413, "the login form is too large"));
  const QString next = QueryValue(request.body, "next").value_or(QStringLiteral("/"));
  // next is read first so that even the expired-form answer keeps where the user was going.
  if (!formTokenMatches(request)) return answer(form(request, 403, next, kFormExpired));

  const QString user = QueryValue(request.body, "user").value_or(QString());
  const QByteArray password = QueryValue(request.body, "password").value_or(QString()).toUtf8();
  const QString address = ClientAddress(request.peer, HeaderValues(request.headers, "X-Forwarded-For"), trustedProxies_);
  // Admission comes before the password check, so a throttled attempt does no hashing.
  const LoginService::Admission admission = logins_.admit(user, address);
  if (admission.waitMs) {
    if (audit_) audit_->signIn(request, user, audit::kSignInThrottled);
    // Rounds up to whole seconds: a waitMs of 1500 gives Retry-After: 2.
    const qint64 seconds = (*admission.waitMs + 999) / 1000;
    HttpAnswer refused = form(request, 429, next, TooManyFailures(seconds));
    refused.headers.emplaceBack("Retry-After", QByteArray::number(seconds));
    return answer(refused);
  }
  // The callback captures copies, request included, so it depends on nothing in this frame; secure
  // is worked out here once.
  const bool secure = CameOverTls(request, trustedProxies_);
  checks_.check(admission.hashToCheck, password,
                [this, request, user, address, next, secure, userKnown = admission.userKnown,
                 answer = std::move(answer)](bool matched) {
                  // StoreFailure from the second factor, conclude or the audit write answers 503
                  // instead of leaving the callback.
                  std::optional<Sessions::Started> session;
                  try {
                    // The slow-down's counts stay as they are until the code is right too.
                    if (matched && userKnown && secondFactor_)
                      if (std::optional<HttpAnswer> code = secondFactor_->afterPassword(request, user, next))
                        return answer(*code);
                    // Reached for a wrong password, an unknown user, or a right one the second
                    // factor let through or that has none; conclude decides from userKnown and
                    // matched whether a session starts.
                    session = logins_.conclude(user, address, userKnown, matched);
                    if (audit_) audit_->signIn(request, user, session ? audit::kSignIn : audit::kSignInFailed);
                  } catch (const StoreFailure&) {
                    return answer(Plain(503, "the database failed; try again later"));
                  }
                  // A failure shows the form again with 403 and the same message whether or not
                  // the user exists.
                  if (!session) return answer(form(request, 403, next, kWrongCredentials));
                  HttpAnswer welcome = Plain(303, "signed in");
                  welcome.headers.emplaceBack("Location", NextLocation(next));
                  // The session cookie lasts for the browser's session at Path=/, and the login
                  // cookie, now spent, is deleted.
                  welcome.headers.emplaceBack("Set-Cookie", SetCookie(kSessionCookie, session->id, "/", -1, secure));
                  welcome.headers.emplaceBack("Set-Cookie", DeleteCookie(kLoginCookie, kLoginPath, secure));
                  // Over TLS, plain-named copies of both cookies are deleted too, so the browser
                  // does not send two names and make CookieValues count the session twice.
                  for (const auto& [name, path] : {std::pair(kSessionCookie, "/"), std::pair(kLoginCookie, kLoginPath)})
                    if (const std::optional<QByteArray> gone = DeleteUnprefixedCookie(name, path, secure))
                      welcome.headers.emplaceBack("Set-Cookie", *gone);
                  answer(welcome);
                });
}

}  // namespace pralix::desk
