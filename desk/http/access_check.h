#pragma once
// Who a request comes from, as the gate asks it: a signed-in session, or a
// caller of the API with a token.  The gate knows HTTP; what a session, a
// form's token or the way to sign in is, the sign-in code behind this says.

#include <QString>
#include <optional>

#include "http/http_exchange.h"
#include "http/page_handler.h"

namespace pralix::desk {

class AccessCheck {
 public:
  virtual ~AccessCheck() = default;
  // The viewer of the request's live session.  Throws StoreFailure.
  virtual std::optional<Viewer> viewer(const HttpRequest& request) = 0;
  enum class Bearer { None, Valid, Invalid };
  struct BearerCheck {
    Bearer outcome = Bearer::None;
    Viewer viewer;  // a valid token's: its name and scope
  };
  // Whether the request names an API token (Authorization: Bearer) and
  // whether it is a valid one, and then whose.  Throws StoreFailure.
  virtual BearerCheck bearer(const HttpRequest& request) = 0;
  // True when the request names a session twice (another site under the
  // same domain set one beside ours): neither may be taken.
  virtual bool namesTwoSessions(const HttpRequest& request) = 0;
  // True when the posted form carries the viewer's own csrf token.
  virtual bool formTokenMatches(const HttpRequest& request, const Viewer& viewer) = 0;
  // Where a request for target (path and query as sent) signs in first.
  virtual QByteArray signInLocation(const QByteArray& target) = 0;
};

}  // namespace pralix::desk
