#pragma once
// The words the audit log's action column holds, one for each thing a
// person does that the log keeps.  Written once here so that the pages,
// the sign-in and the command line name an action the same way, and so
// that a reader can filter by it.

namespace pralix::desk::audit {

inline constexpr char kSignIn[] = "sign-in";
inline constexpr char kSignInFailed[] = "sign-in-failed";        // detail: the name tried
inline constexpr char kSignInThrottled[] = "sign-in-throttled";  // detail: the name tried
inline constexpr char kSignOut[] = "sign-out";
inline constexpr char kUserAdded[] = "user-added";  // detail: name, role
inline constexpr char kUserDisabled[] = "user-disabled";
inline constexpr char kUserEnabled[] = "user-enabled";
inline constexpr char kUserRemoved[] = "user-removed";
inline constexpr char kRoleChanged[] = "role-changed";          // detail: name, old and new role
inline constexpr char kPasswordSet[] = "password-set";          // by the person, through a one-time link
inline constexpr char kPasswordReset[] = "password-reset";      // by someone else: a new one-time link
inline constexpr char kPasswordChanged[] = "password-changed";  // by the person, on /account
inline constexpr char kPasswordChangeFailed[] = "password-change-failed";  // the current one was wrong
inline constexpr char kTokenAdded[] = "token-added";
inline constexpr char kTokenRemoved[] = "token-removed";
inline constexpr char kCsvExport[] = "csv-export";  // detail: the filter
// Anything the viewer's role does not allow; detail: what was tried.
inline constexpr char kRefused[] = "refused";

}  // namespace pralix::desk::audit
