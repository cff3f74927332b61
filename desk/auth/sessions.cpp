/*
 * Creates, resolves and ends the sessions kept in the database. start makes a random id and CSRF
 * token, stores only the id's SHA-256 and first prunes old sessions. viewerOf turns the request's
 * single session cookie back into a viewer, deleting an expired session and touching one that
 * needs it. end deletes by the same hash, and every time comes from the injected clock.
 */
#include "auth/sessions.h"

#include "auth/cookies.h"
#include "auth/secret_text.h"
#include "auth/session_policy.h"

namespace pralix::desk {

Sessions::Sessions(AccountStore& store, RandomSource& random, Clock now)
    : store_(store), random_(random), now_(std::move(now)) {}

Sessions::Started Sessions::start(const QString& user) {
  const qint64 now = now_();
  // Pruning rides on each sign-in, with two cutoffs taken from the same now: now minus the full
  // lifetime and now minus the idle limit.
  store_.removeSessionsBefore(now - kSessionLifetimeMs, now - kSessionIdleMs);
  Started started{NewSecret(random_), NewSecret(random_)};
  store_.addSession(Sha256Hex(started.id), user, started.csrfToken, now);
  return started;
}

std::optional<Viewer> Sessions::viewerOf(const HttpRequest& request) {
  const std::optional<QByteArray> id = SoleCookieValue(request, kSessionCookie);
  // Without a sole, non-empty session cookie there is no viewer, and the store is not read.
  if (!id || id->isEmpty()) return std::nullopt;
  // The lookup is by hash, so the comparison's time tells nothing of the id.
  const QByteArray idHash = Sha256Hex(*id);
  const std::optional<SessionEntry> session = store_.session(idHash);
  if (!session) return std::nullopt;
  const qint64 now = now_();
  if (!SessionAlive(*session, now)) {
    // The dead row is removed here, so it is not found again on the next request.
    store_.removeSession(idHash);
    return std::nullopt;
  }
  // The session is written only when SessionNeedsTouch says so, not on every request.
  if (SessionNeedsTouch(*session, now)) store_.touchSession(idHash, now);
  return Viewer{session->user, session->csrfToken, session->scope};
}

void Sessions::end(const HttpRequest& request) {
  const std::optional<QByteArray> id = SoleCookieValue(request, kSessionCookie);
  // Without a cookie this does nothing and succeeds.
  if (id && !id->isEmpty()) store_.removeSession(Sha256Hex(*id));
}

}  // namespace pralix::desk
