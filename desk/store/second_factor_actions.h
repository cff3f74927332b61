#pragma once
// The audit log's words for the second factor, beside audit_actions.h's.

namespace pralix::desk::audit {

inline constexpr char kSecondFactorFailed[] = "second-factor-failed";  // a wrong or reused code at sign-in; detail: the name
inline constexpr char kSecondFactorSetUp[] = "second-factor-set-up";   // detail: whose
inline constexpr char kSecondFactorRemoved[] = "second-factor-removed";
// Its removal on /account with a wrong current password.
inline constexpr char kSecondFactorRemovalFailed[] = "second-factor-removal-failed";

}  // namespace pralix::desk::audit
