/*
 * Reads and writes the desk's cookies. HeaderValue and CookieValues scan the request's headers,
 * SoleCookieValue keeps a value only when it comes once, and SetCookie, DeleteCookie and
 * DeleteUnprefixedCookie build Set-Cookie values whose name and attributes follow the secure flag
 * that CameOverTls gives.
 */
#include "auth/cookies.h"

namespace pralix::desk {

std::optional<QByteArray> HeaderValue(const HttpRequest& request, const QByteArray& name) {
  for (const auto& header : request.headers)
    if (header.first.compare(name, Qt::CaseInsensitive) == 0) return header.second.trimmed();
  return std::nullopt;
}

QByteArray CookieName(const QByteArray& name, bool secure) { return secure ? kHostCookiePrefix + name : name; }

QList<QByteArray> CookieValues(const HttpRequest& request, const QByteArray& name) {
  const QByteArray prefixed = CookieName(name, true);
  QList<QByteArray> values;
  for (const auto& header : request.headers) {
    if (header.first.compare("Cookie", Qt::CaseInsensitive) != 0) continue;
    // Every Cookie header is read, so a cookie split across two headers still counts twice: "a=1;
    // __Host-a=2" for name "a" gives ["1", "2"].
    for (const QByteArray& pair : header.second.split(';')) {
      const qsizetype equals = pair.indexOf('=');
      // A pair without '=' or with nothing before it names no cookie and is skipped.
      if (equals <= 0) continue;
      const QByteArray sent = pair.left(equals).trimmed();
      if (sent == name || sent == prefixed) values += pair.mid(equals + 1).trimmed();
    }
  }
  return values;
}

std::optional<QByteArray> SoleCookieValue(const HttpRequest& request, const QByteArray& name) {
  const QList<QByteArray> values = CookieValues(request, name);
  // None and two or more both give nothing, so a plain-named cookie beside the "__Host-" one
  // cancels both rather than one being picked.
  if (values.size() != 1) return std::nullopt;
  return values.first();
}

QByteArray SetCookie(const QByteArray& name, const QByteArray& value, const QByteArray& path, int maxAgeSeconds,
                     bool secure) {
  // Over TLS the path given is ignored and "/" used, as the "__Host-" prefix demands.
  QByteArray cookie = CookieName(name, secure) + '=' + value + "; HttpOnly; SameSite=Strict; Path=" + (secure ? "/" : path);
  if (maxAgeSeconds >= 0) cookie += "; Max-Age=" + QByteArray::number(maxAgeSeconds);
  if (secure) cookie += "; Secure";
  return cookie;
}

QByteArray DeleteCookie(const QByteArray& name, const QByteArray& path, bool secure) {
  return SetCookie(name, "", path, 0, secure);
}

std::optional<QByteArray> DeleteUnprefixedCookie(const QByteArray& name, const QByteArray& path, bool secure) {
  if (!secure) return std::nullopt;
  // Built by hand because SetCookie would add the prefix and force Path=/, while this must match
  // the plain name at its old path.
  return name + "=; HttpOnly; SameSite=Strict; Path=" + path + "; Max-Age=0; Secure";
}

bool CameOverTls(const HttpRequest& request, const QList<QHostAddress>& trustedProxies) {
  bool trusted = false;
  for (const QHostAddress& proxy : trustedProxies)
    trusted = trusted || proxy.isEqual(request.peer, QHostAddress::TolerantConversion);
  if (!trusted) return false;
  const std::optional<QByteArray> proto = HeaderValue(request, "X-Forwarded-Proto");
  return proto && proto->compare("https", Qt::CaseInsensitive) == 0;
}

}  // namespace pralix::desk
