/*
 * Registers the people pages: /users and /account answer GET and POST behind a session, /audit is
 * added with the registry's default access and methods, and every path under kWelcomePrefix is
 * open for GET and POST.
 */
#include "pages/people_pages.h"

#include "auth/one_time_links.h"
#include "pages/account_page.h"
#include "pages/audit_page.h"
#include "pages/users_html.h"
#include "pages/users_page.h"
#include "pages/welcome_page.h"

namespace pralix::desk {

void AddPeoplePages(PageRegistry& registry, PeopleServices& services, const QList<QHostAddress>& trustedProxies,
                    std::vector<std::shared_ptr<AccountSection>> accountSections) {
  // The management and audit pointers are dereferenced at once, so both must be set before this is
  // called.
  PeopleManagement& people = *services.management;
  AuditTrail& audit = *services.audit;
  registry.addPage(PathMatch::Exact, QLatin1String(kUsersPath), std::make_shared<UsersPage>(people, audit, trustedProxies),
                   PageAccess::Session, {"GET", "POST"});
  registry.addPage(PathMatch::Exact, QLatin1String(kAccountPath),
                   std::make_shared<AccountPage>(people, audit, std::move(accountSections)), PageAccess::Session,
                   {"GET", "POST"});
  registry.addPage(PathMatch::Exact, QLatin1String(kAuditPath), std::make_shared<AuditPage>(*services.log, audit));
  // Prefix matching sends every path beginning with kWelcomePrefix to this one WelcomePage.
  registry.addPage(PathMatch::Prefix, QLatin1String(kWelcomePrefix), std::make_shared<WelcomePage>(people, audit),
                   PageAccess::Open, {"GET", "POST"});
}

}  // namespace pralix::desk
