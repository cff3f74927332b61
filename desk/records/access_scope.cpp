/*
 * Turns roles into their names and back, and checks the character rules for dealer codes and
 * assignable serials.
 */
#include "records/access_scope.h"

namespace pralix::desk {
namespace {

// Both bounds are inclusive and counted in UTF-16 units. Example: "AB-1" passes IsDealerCode,
// while "ab" (lowercase) and "A" (too short) do not.
bool AllOf(const QString& text, int min, int max, bool (*allowed)(QChar)) {
  if (text.size() < min || text.size() > max) return false;
  for (const QChar c : text)
    if (!allowed(c)) return false;
  return true;
}

bool DealerCodeChar(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'; }
bool SerialChar(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }

}  // namespace

QString RoleName(Role role) {
  switch (role) {
    case Role::Admin: return QStringLiteral("admin");
    case Role::DealerAdmin: return QStringLiteral("dealer-admin");
    case Role::Technician: return QStringLiteral("technician");
  }
  // Reached only for a value outside the three roles. It gives an empty name, which ParseRole
  // never matches.
  return {};
}

// Matching is exact and case-sensitive, so "Admin" gives no role.
std::optional<Role> ParseRole(const QString& name) {
  for (const Role role : {Role::Admin, Role::DealerAdmin, Role::Technician})
    if (RoleName(role) == name) return role;
  return std::nullopt;
}

bool IsDealerCode(const QString& code) { return AllOf(code, 2, 16, DealerCodeChar); }
bool IsAssignableIbfm(const QString& ibfm) { return AllOf(ibfm, 1, 32, SerialChar); }

}  // namespace pralix::desk
