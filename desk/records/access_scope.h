#pragma once
// Who may see and do what.  The maker's staff (admin) see every printer and
// manage dealers, people and tokens; a dealer's admin sees its dealer's
// printers and manages its dealer's people and tokens; a technician sees
// its dealer's printers and changes nothing.  A scope travels with every
// viewer (a session or an API token) down to the queries, which read only
// what it allows: a dealer's scope is part of the query, never a filter
// applied to what was read.

#include <QString>
#include <optional>

namespace pralix::desk {

enum class Role { Admin, DealerAdmin, Technician };

// "admin", "dealer-admin", "technician".
QString RoleName(Role role);
std::optional<Role> ParseRole(const QString& name);

struct AccessScope {
  Role role = Role::Admin;
  QString dealer;  // the dealer's code; empty for an admin

  bool seesEveryPrinter() const { return role == Role::Admin; }
  bool mayManagePeople() const { return role != Role::Technician; }
  // A person or token of dealer (empty: the maker's own) is this scope's
  // to manage.
  bool manages(const QString& ofDealer) const {
    return role == Role::Admin || (role == Role::DealerAdmin && ofDealer == dealer && !dealer.isEmpty());
  }

  bool operator==(const AccessScope&) const = default;

  static AccessScope admin() { return {Role::Admin, QString()}; }
  static AccessScope ofDealer(Role role, const QString& dealer) { return {role, dealer}; }
};

// A dealer's code: 2 to 16 of A-Z, 0-9 and '-'.
bool IsDealerCode(const QString& code);
// A printer's serial as a dealer assignment names it: 1 to 32 ASCII
// letters and digits.
bool IsAssignableIbfm(const QString& ibfm);

}  // namespace pralix::desk
