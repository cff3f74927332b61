#pragma once
// /account: who the viewer is (name, role, dealer), the form that changes
// their own password (the current one required; every other session of
// theirs ends, the one in use stays), then the sections other features
// add (account_section.h).  POST with action=change-password.

#include <memory>
#include <vector>

#include "auth/audit_trail.h"
#include "auth/people_management.h"
#include "http/page_handler.h"
#include "pages/account_section.h"

namespace pralix::desk {

inline constexpr char kAccountPath[] = "/account";

class AccountPage : public PageHandler {
 public:
  AccountPage(PeopleManagement& people, AuditTrail& audit, std::vector<std::shared_ptr<AccountSection>> sections)
      : people_(people), audit_(audit), sections_(std::move(sections)) {}

  HttpAnswer handle(const HttpRequest& request, const Viewer& viewer) override;

 private:
  HttpAnswer render(int status, const HttpRequest& request, const Viewer& viewer, const QString& noticeHtml,
                    const QString& errorHtml);

  PeopleManagement& people_;
  AuditTrail& audit_;
  std::vector<std::shared_ptr<AccountSection>> sections_;
};

}  // namespace pralix::desk
