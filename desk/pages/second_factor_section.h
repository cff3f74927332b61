#pragma once
// The second factor on /account.  Without one: a new secret offered as the
// otpauth URI, in text and as a QR code the desk draws, and a field for the
// first code from it; only that code stores it (second_factor.h).  With
// one: a form that removes it, the current password required.  The forms
// post to /account/second-factor (action=confirm or action=remove), which
// leads back to /account when done, or shows the section again with what
// went wrong: the same offer after a wrong code, so the phone that read it
// still fits.  Each change leaves an audit entry; a wrong password too.

#include "auth/audit_trail.h"
#include "auth/password_hasher.h"
#include "auth/second_factor.h"
#include "http/page_handler.h"
#include "pages/account_section.h"
#include "store/account_store.h"

namespace pralix::desk {

inline constexpr char kSecondFactorPath[] = "/account/second-factor";

class SecondFactorSection : public AccountSection, public PageHandler {
 public:
  SecondFactorSection(SecondFactor& factor, AccountStore& accounts, PasswordHasher& hasher, AuditTrail& audit)
      : factor_(factor), accounts_(accounts), hasher_(hasher), audit_(audit) {}

  QString html(const HttpRequest& request, const Viewer& viewer) override;
  // Registered for GET (which leads to /account) and POST.
  HttpAnswer handle(const HttpRequest& request, const Viewer& viewer) override;

 private:
  HttpAnswer confirm(const HttpRequest& request, const Viewer& viewer);
  HttpAnswer remove(const HttpRequest& request, const Viewer& viewer);
  HttpAnswer page(int status, const Viewer& viewer, const QString& errorHtml, const QString& sectionHtml);

  SecondFactor& factor_;
  AccountStore& accounts_;
  PasswordHasher& hasher_;
  AuditTrail& audit_;
};

}  // namespace pralix::desk
