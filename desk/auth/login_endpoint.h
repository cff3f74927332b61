#pragma once
// GET /login shows the form with a fresh CSRF token (login_form_tokens.h),
// also set as a short-lived cookie; POST /login takes user, password, csrf
// (and next) as a form.  A csrf that is not the cookie's, not one a desk on
// this database made within the hour, or sent with two form cookies is
// refused with 403 and stores nothing; an attempt the slow-down refuses
// answers 429 with Retry-After at once, without a look at the password; a
// wrong user and a wrong password get the same 403 and the same words.
// Success: the session cookie and 303 to next (a path on this desk, as it
// was sent) or "/".

#include <QHostAddress>
#include <QList>

#include "auth/audit_trail.h"
#include "auth/login_form_tokens.h"
#include "auth/login_service.h"
#include "auth/password_check_runner.h"
#include "auth/random_source.h"
#include "auth/second_factor_sign_in.h"
#include "http/http_exchange.h"

namespace pralix::desk {

// A login form is a few hundred bytes; anything much larger is not one.
inline constexpr qsizetype kMaxLoginBodyBytes = 8 * 1024;

class LoginEndpoint : public HttpRequestHandler {
 public:
  LoginEndpoint(LoginService& logins, PasswordCheckRunner& checks, RandomSource& random,
                QList<QHostAddress> trustedProxies);

  void handle(const HttpRequest& request, AnswerFunction answer) override;
  // From then on a person with a second factor whose password matched goes
  // on to its code instead of getting a session.
  void requireSecondFactor(SecondFactorSignIn& secondFactor) { secondFactor_ = &secondFactor; }
  // From then on every attempt is written to the audit log: succeeded,
  // failed or throttled, with the name tried.
  void noteSignInsIn(AuditTrail& audit) { audit_ = &audit; }

 private:
  HttpAnswer form(const HttpRequest& request, int status, const QString& next, const QString& message);
  bool formTokenMatches(const HttpRequest& request);
  void attempt(const HttpRequest& request, AnswerFunction answer);

  LoginService& logins_;
  PasswordCheckRunner& checks_;
  LoginFormTokens formTokens_;
  QList<QHostAddress> trustedProxies_;
  SecondFactorSignIn* secondFactor_ = nullptr;
  AuditTrail* audit_ = nullptr;
};

}  // namespace pralix::desk
