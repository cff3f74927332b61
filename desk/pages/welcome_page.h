#pragma once
// /welcome/TOKEN, the one-time link (auth/one_time_links.h), open to
// anyone who has it: GET shows the form for a new password, or says the
// link is unknown (404), used or expired (410); POST (password, again) sets
// it once and leads to the sign-in.  The link itself is the form's secret:
// a page elsewhere that does not know it cannot post it.

#include "auth/audit_trail.h"
#include "auth/people_management.h"
#include "http/page_handler.h"

namespace pralix::desk {

class WelcomePage : public PageHandler {
 public:
  WelcomePage(PeopleManagement& people, AuditTrail& audit) : people_(people), audit_(audit) {}

  HttpAnswer handle(const HttpRequest& request, const Viewer& viewer) override;

 private:
  PeopleManagement& people_;
  AuditTrail& audit_;
};

}  // namespace pralix::desk
