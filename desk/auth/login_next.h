#pragma once
// Where a login leads back to.  A page asked for without a session sends
// the browser to /login?next=PATH-AND-QUERY (the path and query as they were
// sent, encoded once more as the value of next); the form carries next in
// a hidden field, and the login's 303 goes to it as it was sent.  A next
// that would make a Location over kMaxNextBytes is dropped: proxies refuse
// answers with long headers (nginx answers 502 beyond its buffer).

#include <QByteArray>
#include <QString>

namespace pralix::desk {

inline constexpr int kMaxNextBytes = 2048;

// next when it is a path on this desk ("/printers/AB1?x=1"), else "/": never
// another site ("//evil", "/\\evil", "https://..."), never a control
// character or a space, never longer than kMaxNextBytes.
QString SafeLocalPath(const QString& next);

// The Location of the login's 303 for next: SafeLocalPath(next), its
// escapes kept as they are, anything else a URL may not hold (UTF-8, a lone
// '%', '"', '#') percent-encoded; "/" when that would be over kMaxNextBytes.
QByteArray NextLocation(const QString& next);

// The Location that sends a request for target (path and query, encoded as
// the request line had them) to the login form, "/login?next=..."; only
// "/login" when that would be over kMaxNextBytes.
QByteArray LoginLocation(const QByteArray& target);

}  // namespace pralix::desk
