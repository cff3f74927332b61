/*
 * Ends a session: the sign-out is audited while the session still stands, then its row goes and
 * the cookie is cleared with the Secure flag matching how the request came.
 */
#include "auth/logout_page.h"

#include "auth/cookies.h"
#include "store/audit_actions.h"

namespace pralix::desk {

HttpAnswer LogoutPage::handle(const HttpRequest& request, const Viewer& viewer) {
  if (audit_) audit_->write(audit_->entry(audit_->actorOf(request, viewer), viewer.scope.dealer, audit::kSignOut, QString()));
  sessions_.end(request);
  HttpAnswer answer{303, "signed out\n", {}};
  answer.headers.emplaceBack("Location", kLoginPath);
  const bool secure = CameOverTls(request, trustedProxies_);
  answer.headers.append({"Set-Cookie", DeleteCookie(kSessionCookie, "/", secure)});
  // A second Set-Cookie goes out only when DeleteUnprefixedCookie gives one.
  if (const std::optional<QByteArray> gone = DeleteUnprefixedCookie(kSessionCookie, "/", secure))
    answer.headers.append({"Set-Cookie", *gone});
  return answer;
}

}  // namespace pralix::desk
