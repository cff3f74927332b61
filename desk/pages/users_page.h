#pragma once
// /users: GET shows the people and tokens the viewer manages (an admin:
// everyone; a dealer's admin: its dealer's); POST does one action, named
// by the form's "action" field (add-person, disable, enable, reset,
// set-role, remove-person, add-token, remove-token), and shows the page
// again with what was done or why not.  A new person's or a reset's
// one-time link and a new API token are shown in that answer only.  A
// technician gets 403.  The gate has checked the session and the form's
// csrf token; the role is checked in people_management.h.

#include <QHostAddress>
#include <QList>

#include "auth/audit_trail.h"
#include "auth/people_management.h"
#include "http/page_handler.h"

namespace pralix::desk {

class UsersPage : public PageHandler {
 public:
  UsersPage(PeopleManagement& people, AuditTrail& audit, QList<QHostAddress> trustedProxies)
      : people_(people), audit_(audit), trustedProxies_(std::move(trustedProxies)) {}

  HttpAnswer handle(const HttpRequest& request, const Viewer& viewer) override;

 private:
  HttpAnswer render(int status, const Actor& actor, const Viewer& viewer, const QString& noticeHtml,
                    const QString& errorHtml);
  QString linkUrl(const HttpRequest& request, const QByteArray& token) const;

  PeopleManagement& people_;
  AuditTrail& audit_;
  QList<QHostAddress> trustedProxies_;
};

}  // namespace pralix::desk
