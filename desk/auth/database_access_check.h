/*
 * An AccessCheck whose answers come from the desk's session and token stores; it keeps references
 * only, so both must outlive it.
 */
#pragma once
// The gate's questions answered from the database: sessions and API tokens.

#include "auth/api_tokens.h"
#include "auth/sessions.h"
#include "http/access_check.h"

namespace pralix::desk {

class DatabaseAccessCheck : public AccessCheck {
 public:
  DatabaseAccessCheck(Sessions& sessions, ApiTokens& tokens) : sessions_(sessions), tokens_(tokens) {}

  // Session lookup is left wholly to Sessions::viewerOf.
  std::optional<Viewer> viewer(const HttpRequest& request) override { return sessions_.viewerOf(request); }
  BearerCheck bearer(const HttpRequest& request) override;
  bool namesTwoSessions(const HttpRequest& request) override;
  bool formTokenMatches(const HttpRequest& request, const Viewer& viewer) override;
  QByteArray signInLocation(const QByteArray& target) override;

 private:
  Sessions& sessions_;
  ApiTokens& tokens_;
};

}  // namespace pralix::desk
