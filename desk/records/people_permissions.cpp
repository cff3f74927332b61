/*
 * Decides from its arguments alone whether a role fits a dealer and what a viewer's role and
 * dealer let it give or manage.
 */
#include "records/people_permissions.h"

namespace pralix::desk {

QString RoleDealerProblem(Role role, const QString& dealer) {
  if (role == Role::Admin) return dealer.isEmpty() ? QString() : QStringLiteral("an admin belongs to no dealer");
  if (dealer.isEmpty()) return QStringLiteral("a %1 needs a dealer").arg(RoleName(role));
  if (!IsDealerCode(dealer)) return QStringLiteral("\"%1\" is not a dealer's code").arg(dealer);
  return QString();
}

bool MayGive(const AccessScope& viewer, Role role, const QString& dealer) {
  switch (viewer.role) {
    case Role::Admin: return true;
    // A dealer admin without a dealer of its own gives nothing; otherwise it gives any role but
    // admin, only at its own dealer.
    case Role::DealerAdmin: return role != Role::Admin && !viewer.dealer.isEmpty() && dealer == viewer.dealer;
    case Role::Technician: return false;
  }
  // Reached only for a role value outside the three cases.
  return false;
}

bool MayManagePerson(const AccessScope& viewer, Role personRole, const QString& personDealer) {
  if (viewer.role == Role::Admin) return true;
  // Which dealers a viewer covers is left to AccessScope::manages; a non-admin viewer never
  // manages an admin.
  return personRole != Role::Admin && viewer.manages(personDealer);
}

bool MayManageToken(const AccessScope& viewer, const QString& tokenDealer) { return viewer.manages(tokenDealer); }

}  // namespace pralix::desk
