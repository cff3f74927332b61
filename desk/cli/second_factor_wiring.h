#pragma once
// The second factor in a serving desk: the sign-in's code step behind the
// login, /login/code open to the half-signed-in, and the section of
// /account with /account/second-factor behind the gate.  Made once by
// serve, after the login and the people's audit trail.

#include <QHostAddress>
#include <QList>
#include <memory>

#include "auth/audit_trail.h"
#include "auth/login_endpoint.h"
#include "auth/login_service.h"
#include "auth/password_hasher.h"
#include "auth/random_source.h"
#include "auth/second_factor.h"
#include "auth/second_factor_sign_in.h"
#include "http/page_handler.h"
#include "pages/account_section.h"
#include "pages/second_factor_section.h"
#include "store/account_store.h"

namespace pralix::desk {

class SecondFactorWiring {
 public:
  // Everything given must outlive this.
  SecondFactorWiring(AccountStore& accounts, RandomSource& random, PasswordHasher& hasher, LoginService& logins,
                     AuditTrail& audit, const QList<QHostAddress>& trustedProxies, SecondFactor::Clock now);

  // The login asks for the code from now on; the two paths are registered.
  void addTo(LoginEndpoint& login, PageRegistry& registry);
  // For /account's sections.
  std::shared_ptr<AccountSection> accountSection() const { return section_; }

 private:
  SecondFactor factor_;
  std::shared_ptr<SecondFactorSignIn> signIn_;
  std::shared_ptr<SecondFactorSection> section_;
};

}  // namespace pralix::desk
