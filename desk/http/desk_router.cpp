/*
 * Sends each request to its handler in a fixed order: ingest, then the open handlers, login, the
 * API and the page routes. The caller's answer function is wrapped so every answer gets the
 * security headers; the answer is private unless the matched page is Open. page() checks method,
 * duplicate cookies, session and csrf. api() takes a bearer token or falls back to a session. A
 * StoreFailure thrown while handle runs becomes a 503.
 */
#include "http/desk_router.h"

#include <QUrl>

#include "http/ingest_endpoint.h"
#include "http/security_headers.h"
#include "records/fleet_filter.h"
#include "records/ingest_rules.h"
#include "store/desk_store.h"

namespace pralix::desk {
namespace {

HttpAnswer Plain(int status, const QByteArray& text) { return {status, text + '\n', {}}; }

HttpAnswer NotAllowed(const QByteArrayList& methods) {
  HttpAnswer answer = Plain(405, "method not allowed");
  answer.headers.emplaceBack("Allow", methods.join(", "));
  return answer;
}

// To the sign-in with the path and query asked for, as the request line
// had them, so the login leads back there.
HttpAnswer ToLogin(const HttpRequest& request, AccessCheck& access) {
  // rawPath keeps the encoding as sent, for example AG%2F1. When the library gives no raw path,
  // the decoded path is re-encoded with '/' left literal.
  QByteArray wanted = request.rawPath.isEmpty() ? QUrl::toPercentEncoding(request.path, "/") : request.rawPath;
  if (!request.query.isEmpty()) wanted += '?' + request.query;
  HttpAnswer answer = Plain(303, "sign in first");
  answer.headers.emplaceBack("Location", access.signInLocation(wanted));
  return answer;
}

// A browser sends a cookie twice when another site under the same domain
// (or a plain-HTTP answer, for an unprefixed name) set one beside the
// desk's: whichever of them the desk took, the browser's user could be
// someone else's session.  Neither is taken; the answer says why.
HttpAnswer TwoSessionCookiesRefused() {
  return Plain(400, "the request carries two session cookies; delete this site's cookies and sign in again");
}

bool Matches(PathMatch match, const QString& routePath, const QString& path) {
  return match == PathMatch::Exact ? path == routePath : path.startsWith(routePath);
}

}  // namespace

DeskRouter::DeskRouter(HttpRequestHandler& ingest, HttpRequestHandler& login, AccessCheck& access)
    : ingest_(ingest), login_(login), access_(access) {}

void DeskRouter::addPage(PathMatch match, const QString& path, std::shared_ptr<PageHandler> handler, PageAccess access,
                         const QByteArrayList& methods) {
  routes_.push_back({match, path, std::move(handler), access, methods});
}

void DeskRouter::setApi(std::shared_ptr<PageHandler> api) { api_ = std::move(api); }

// An exact match returns at once. Otherwise the longest matching prefix wins: with /a/ and /a/b/
// registered, /a/b/c goes to /a/b/. Between prefixes of equal length, the first one added wins.
const DeskRouter::Route* DeskRouter::find(const QString& path) const {
  const Route* best = nullptr;
  for (const Route& route : routes_) {
    if (!Matches(route.match, route.path, path)) continue;
    if (route.match == PathMatch::Exact) return &route;
    if (!best || route.path.size() > best->path.size()) best = &route;
  }
  return best;
}

QStringList DeskRouter::exactPaths() const {
  // The diagnostics and login paths are listed with the others, since handle answers them as exact
  // paths before any route.
  QStringList paths = {QLatin1String(kDiagDataPath), QLatin1String(kLoginPath)};
  for (const auto& [path, handler] : openHandlers_) paths += path;
  for (const Route& route : routes_)
    if (route.match == PathMatch::Exact) paths += route.path;
  return paths;
}

void DeskRouter::addOpenHandler(const QString& path, HttpRequestHandler& handler) {
  openHandlers_.emplace_back(path, &handler);
}

void DeskRouter::handle(const HttpRequest& request, AnswerFunction answer) {
  const Route* route = nullptr;
  // /api/ paths go to the API only once setApi has run. Until then they are looked up among the
  // page routes.
  const bool isApi = request.path.startsWith(QLatin1String(kApiPrefix)) && api_;
  if (!isApi) route = find(request.path);
  // With no route (unknown path, API, fixed handlers) the answer counts as private, so it carries
  // no-store.
  const bool privateAnswer = !(route && route->access == PageAccess::Open);
  // Each branch below passes secured on or calls it exactly once, so the wrapped answer function
  // runs once.
  AnswerFunction secured = [answer = std::move(answer), privateAnswer](const HttpAnswer& given) {
    HttpAnswer sent = given;
    AddSecurityHeaders(sent, privateAnswer);
    answer(sent);
  };
  try {
    // These exact paths are checked before the routes, so a page registered under the same path
    // never receives them.
    if (request.path == QLatin1String(kDiagDataPath)) return ingest_.handle(request, std::move(secured));
    for (const auto& [path, handler] : openHandlers_)
      if (request.path == path) return handler->handle(request, std::move(secured));
    if (request.path == QLatin1String(kLoginPath)) return login_.handle(request, std::move(secured));
    if (isApi) return secured(api(request));
    if (!route) return secured(Plain(404, "not found"));
    secured(page(*route, request));
  } catch (const StoreFailure&) {
    // This catches only what is thrown before handle returns. A handler that answers later reports
    // its own failures.
    secured(Plain(503, "the database failed; try again later"));
  }
}

HttpAnswer DeskRouter::page(const Route& route, const HttpRequest& request) {
  // The method is checked before any session, so a wrong method on a private page gets 405 even
  // when no one is signed in.
  if (!route.methods.contains(request.method)) return NotAllowed(route.methods);
  if (route.access == PageAccess::Open) return route.handler->handle(request, Viewer{});
  if (access_.namesTwoSessions(request)) return TwoSessionCookiesRefused();
  const std::optional<Viewer> viewer = access_.viewer(request);
  // Only a GET is redirected to sign in. Any other method without a session gets a plain 403.
  if (!viewer) return request.method == "GET" ? ToLogin(request, access_) : Plain(403, "sign in first");
  if (request.method == "POST" && !access_.formTokenMatches(request, *viewer))
    return Plain(403, "the form's csrf token does not match the session");
  return route.handler->handle(request, *viewer);
}

HttpAnswer DeskRouter::api(const HttpRequest& request) {
  std::optional<Viewer> viewer;
  AccessCheck::BearerCheck bearer = access_.bearer(request);
  // An Invalid token leaves viewer empty and never falls back to the session cookie. Only None,
  // meaning no token was named, tries the session.
  switch (bearer.outcome) {
    case AccessCheck::Bearer::Valid: viewer = std::move(bearer.viewer); break;
    case AccessCheck::Bearer::Invalid: break;
    case AccessCheck::Bearer::None:
      if (access_.namesTwoSessions(request)) return TwoSessionCookiesRefused();
      viewer = access_.viewer(request);
      break;
  }
  if (!viewer) {
    HttpAnswer refused = Plain(401, "an API token is needed: Authorization: Bearer TOKEN");
    refused.headers.emplaceBack("WWW-Authenticate", "Bearer realm=\"pralix-desk\"");
    return refused;
  }
  // Credentials are checked before the method, so a POST without a token gets 401 rather than 405.
  if (request.method != "GET") return NotAllowed({"GET"});
  return api_->handle(request, *viewer);
}

}  // namespace pralix::desk
