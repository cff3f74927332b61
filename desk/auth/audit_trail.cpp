/*
 * Turns requests into audit entries and appends them to the log. actorOf and addressOf give who
 * acted and from where, entry stamps an action with the clock, and refused and signIn shape the
 * two cases that need more than a plain entry before write appends it.
 */
#include "auth/audit_trail.h"

#include "auth/account_rules.h"
#include "records/received_post.h"
#include "records/request_headers.h"
#include "store/audit_actions.h"

namespace pralix::desk {

AuditTrail::AuditTrail(AuditLog& log, PeopleStore& people, Clock now, QList<QHostAddress> trustedProxies)
    : log_(log), people_(people), now_(std::move(now)), trustedProxies_(std::move(trustedProxies)) {}

QString AuditTrail::addressOf(const HttpRequest& request) const {
  // The peer's address, every X-Forwarded-For value and the trusted proxies all go to
  // ClientAddress, so the address recorded can be the client's behind a proxy.
  return ClientAddress(request.peer, HeaderValues(request.headers, "X-Forwarded-For"), trustedProxies_);
}

Actor AuditTrail::actorOf(const HttpRequest& request, const Viewer& viewer) const {
  return {viewer.user, viewer.scope, addressOf(request)};
}

AuditEntry AuditTrail::entry(const Actor& actor, const QString& dealer, const char* action, const QString& detail) const {
  AuditEntry entry;
  entry.atMs = now_();
  entry.actor = actor.name;
  entry.dealer = dealer;
  entry.action = QString::fromLatin1(action);
  entry.address = actor.address;
  entry.detail = detail;
  return entry;
}

void AuditTrail::write(const AuditEntry& entry) { log_.append(entry); }

void AuditTrail::refused(const Actor& actor, const QString& tried) {
  write(entry(actor, actor.scope.dealer, audit::kRefused, tried));
}

void AuditTrail::signIn(const HttpRequest& request, const QString& name, const char* action) {
  // Text no person's name could be is kept only as its length: it may be a
  // password typed into the wrong field.
  const bool nameShaped = NameProblem(name).isEmpty();
  const QString tried =
      nameShaped ? name : QStringLiteral("(not a name, %1 characters)").arg(name.toUcs4().size());
  // Text that fails NameProblem is never looked up, so the people store is not queried with what
  // may be a password.
  const std::optional<PersonEntry> person = nameShaped ? people_.person(name) : std::nullopt;
  // With no such person the actor gets the admin scope and the entry an empty dealer.
  const Actor actor{tried, person ? AccessScope::ofDealer(person->role, person->dealer) : AccessScope::admin(),
                    addressOf(request)};
  // Only kSignIn counts as success and leaves the detail empty; a failed or throttled attempt
  // keeps the name typed, or for non-names its length only, e.g. "(not a name, 12 characters)".
  const bool succeeded = QLatin1String(action) == QLatin1String(audit::kSignIn);
  write(entry(actor, person ? person->dealer : QString(), action, succeeded ? QString() : tried));
}

}  // namespace pralix::desk
