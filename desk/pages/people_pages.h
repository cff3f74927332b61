#pragma once
// The pages for people: /users, /account, /audit behind the gate, and the
// one-time links under /welcome/, open to whoever holds one.

#include <QHostAddress>
#include <QList>
#include <memory>
#include <vector>

#include "auth/people_services.h"
#include "http/page_handler.h"
#include "pages/account_section.h"

namespace pralix::desk {

// services must outlive the registry's pages.  accountSections: what
// other features add to /account.
void AddPeoplePages(PageRegistry& registry, PeopleServices& services, const QList<QHostAddress>& trustedProxies,
                    std::vector<std::shared_ptr<AccountSection>> accountSections = {});

}  // namespace pralix::desk
