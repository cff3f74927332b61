#pragma once
// The sign-in's second step, for a person with a second factor.  Once the
// password matched, afterPassword() answers instead of a session: the
// half-signed-in ticket in an HttpOnly cookie for a few minutes
// (second_factor_tokens.h) and 303 to /login/code.  There, GET shows the
// code's form (its csrf derived from the ticket); POST takes csrf, code and
// next.  The code is an attempt like a password for the slow-down
// (login_throttle.h): counted when heard, refused with 429 unheard.  A
// wrong code, or one used before, answers 403 with the form again and
// leaves the audit entry "second-factor-failed"; the right one spends the
// ticket and answers as the login does: the session cookie and 303 to next.
// No session exists before.  A missing or spent ticket: 303 to /login for
// a GET, 403 with a link there for a POST.

#include <QHostAddress>
#include <QList>
#include <optional>

#include "auth/audit_trail.h"
#include "auth/login_service.h"
#include "auth/second_factor.h"
#include "http/page_handler.h"

namespace pralix::desk {

inline constexpr char kCodePath[] = "/login/code";
// The half-signed-in ticket; under the login's path, so only the sign-in sees it.
inline constexpr char kSignInTicketCookie[] = "pralix_desk_code";

class SecondFactorSignIn : public PageHandler {
 public:
  SecondFactorSignIn(SecondFactor& factor, LoginService& logins, AuditTrail& audit, QList<QHostAddress> trustedProxies);

  // The answer that leads on to the code for a user with a second factor
  // whose password matched; nothing for a user without one.  Throws
  // StoreFailure.
  std::optional<HttpAnswer> afterPassword(const HttpRequest& request, const QString& user, const QString& next);

  // Registered as an open page (GET and POST): the viewer is empty.
  HttpAnswer handle(const HttpRequest& request, const Viewer& viewer) override;

 private:
  HttpAnswer form(int status, const QByteArray& ticket, const QString& next, const QString& message);
  HttpAnswer attempt(const HttpRequest& request);

  SecondFactor& factor_;
  LoginService& logins_;
  AuditTrail& audit_;
  QList<QHostAddress> trustedProxies_;
};

}  // namespace pralix::desk
