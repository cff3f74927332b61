/*
 * Answers the gate's access questions from sessions and API tokens: bearer sorts a request into no
 * token, an invalid token or a valid one with its viewer, while the other methods spot duplicate
 * session cookies, compare a posted form token and give the sign-in redirect.
 */
#include "auth/database_access_check.h"

#include "auth/cookies.h"
#include "auth/login_next.h"
#include "auth/posted_form_token.h"
#include "auth/secret_text.h"

namespace pralix::desk {

AccessCheck::BearerCheck DatabaseAccessCheck::bearer(const HttpRequest& request) {
  const std::optional<QByteArray> token = BearerToken(request);
  // Only a missing Authorization header is None; a header with another scheme gives an empty
  // token, which check rejects, so it counts as Invalid.
  if (!token) return {Bearer::None, {}};
  const std::optional<TokenEntry> entry = tokens_.check(*token);
  if (!entry) return {Bearer::Invalid, {}};
  // A token has no forms, so no form token.
  return {Bearer::Valid, Viewer{entry->name, QByteArray(), entry->scope}};
}

bool DatabaseAccessCheck::namesTwoSessions(const HttpRequest& request) {
  return CookieValues(request, kSessionCookie).size() > 1;
}

bool DatabaseAccessCheck::formTokenMatches(const HttpRequest& request, const Viewer& viewer) {
  const QByteArray sent = PostedFormToken(request);
  return ConstantTimeEquals(sent, viewer.csrfToken);
}

QByteArray DatabaseAccessCheck::signInLocation(const QByteArray& target) { return LoginLocation(target); }

}  // namespace pralix::desk
