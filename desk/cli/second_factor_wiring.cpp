/*
 * Builds one SecondFactor and shares it between the sign-in's code step and the account section.
 * It then registers both pages: the code path is open to anyone and the second factor page needs a
 * session, each for GET and POST.
 */
#include "cli/second_factor_wiring.h"

namespace pralix::desk {

// factor_ is declared before signIn_ and section_, so it is built before they receive it.
SecondFactorWiring::SecondFactorWiring(AccountStore& accounts, RandomSource& random, PasswordHasher& hasher,
                                       LoginService& logins, AuditTrail& audit,
                                       const QList<QHostAddress>& trustedProxies, SecondFactor::Clock now)
    : factor_(accounts, random, std::move(now)),
      signIn_(std::make_shared<SecondFactorSignIn>(factor_, logins, audit, trustedProxies)),
      section_(std::make_shared<SecondFactorSection>(factor_, accounts, hasher, audit)) {}

void SecondFactorWiring::addTo(LoginEndpoint& login, PageRegistry& registry) {
  login.requireSecondFactor(*signIn_);
  registry.addPage(PathMatch::Exact, QLatin1String(kCodePath), signIn_, PageAccess::Open, {"GET", "POST"});
  registry.addPage(PathMatch::Exact, QLatin1String(kSecondFactorPath), section_, PageAccess::Session, {"GET", "POST"});
}

}  // namespace pralix::desk
