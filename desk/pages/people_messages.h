#pragma once
// What the people pages say about an outcome of people_management.h, in
// both languages, as HTML, and the HTTP status it answers with.

#include <QString>

#include "auth/people_management.h"

namespace pralix::desk {

// 200 done, 400 invalid, 403 refused or a wrong password, 404 not found,
// 409 a name taken or one's own account, 410 a link used or expired, 503
// no hash.
int StatusFor(PeopleStatus status);
// Why it was not done; empty for Done.
QString ProblemHtml(const PeopleOutcome& outcome);

}  // namespace pralix::desk
