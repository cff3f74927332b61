#pragma once
// The desk's cookies: the session's and the login form's, read from the
// request and set with HttpOnly and SameSite=Strict.  When the browser came
// over TLS they are set as "__Host-" + name: the browser then takes them only
// with Secure and Path=/ and without a Domain, so no other site under the
// same domain, nor a plain-HTTP answer, can set or shadow them.  Either name
// is read; a request that carries a cookie twice (under one name or both)
// gets none of its values.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <optional>

#include "http/http_exchange.h"

namespace pralix::desk {

inline constexpr char kSessionCookie[] = "pralix_desk_session";
// The login form's CSRF token, double-submitted: the form's field must equal it.
inline constexpr char kLoginCookie[] = "pralix_desk_login";
inline constexpr int kLoginCookieSeconds = 60 * 60;
inline constexpr char kHostCookiePrefix[] = "__Host-";

// The name the cookie is set under: "__Host-" + name over TLS, else name.
QByteArray CookieName(const QByteArray& name, bool secure);

// Every value the request's Cookie headers carry for the cookie, under its
// plain name or its "__Host-" name, in the order sent.
QList<QByteArray> CookieValues(const HttpRequest& request, const QByteArray& name);
// The value when the request carries the cookie exactly once.
std::optional<QByteArray> SoleCookieValue(const HttpRequest& request, const QByteArray& name);

// A Set-Cookie value.  maxAgeSeconds < 0: a cookie for the browser's
// session; 0: deletes it.  Over TLS: the "__Host-" name, Secure and Path=/
// whatever path is given.
QByteArray SetCookie(const QByteArray& name, const QByteArray& value, const QByteArray& path, int maxAgeSeconds,
                     bool secure);
// The Set-Cookie value that deletes the cookie SetCookie set.
QByteArray DeleteCookie(const QByteArray& name, const QByteArray& path, bool secure);
// Over TLS, the Set-Cookie value that deletes the plain-named cookie a desk
// before the "__Host-" prefix set at path (with Secure), so that the browser
// does not send both; nothing over plain HTTP.
std::optional<QByteArray> DeleteUnprefixedCookie(const QByteArray& name, const QByteArray& path, bool secure);

// True when the browser's connection was TLS: the desk itself speaks plain
// HTTP, so only a trusted proxy's X-Forwarded-Proto: https says so.
bool CameOverTls(const HttpRequest& request, const QList<QHostAddress>& trustedProxies);

// The value of the request's first header of that name (case-insensitive).
std::optional<QByteArray> HeaderValue(const HttpRequest& request, const QByteArray& name);

}  // namespace pralix::desk
