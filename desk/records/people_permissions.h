#pragma once
// What a viewer may do to people and API tokens, asked on the server before
// anything changes, whatever the form it came from offered.  An admin may
// do anything; a dealer's admin only to its own dealer's people and tokens,
// and may make only dealer admins and technicians of its own dealer; a
// technician changes nothing.

#include <QString>

#include "records/access_scope.h"

namespace pralix::desk {

// Empty when a person of role may have dealer (admins have none, the two
// dealer roles one), else why not.
QString RoleDealerProblem(Role role, const QString& dealer);

// The viewer may give a person (or a token, role Technician standing for
// "reads its dealer's printers") this role at this dealer.
bool MayGive(const AccessScope& viewer, Role role, const QString& dealer);
// The viewer may disable, enable, reset, remove or change the role of a
// person of this role and dealer.
bool MayManagePerson(const AccessScope& viewer, Role personRole, const QString& personDealer);
// The viewer may make (dealer empty: an admin's token) or remove a token of
// this dealer.
bool MayManageToken(const AccessScope& viewer, const QString& tokenDealer);

}  // namespace pralix::desk
