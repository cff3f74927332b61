#pragma once
// What one request may cost the desk before it is refused or closed.  The
// desk answers the internet's clients on its own port as well as behind
// nginx, so it holds these itself.

#include <QtGlobal>

namespace pralix::desk {

struct HttpLimits {
  qint64 maxBodyBytes = 64 * 1024;     // 413 above, refused before the body is read
  qint64 maxTargetBytes = 8 * 1024;    // the request line's path and query: 414 above
  qint64 maxHeaderBytes = 32 * 1024;   // names, values and line ends together: 431 above
  int maxHeaderLines = 100;            // 431 above
  qint64 headerDeadlineMs = 10'000;    // from the connection's start (or a kept-alive
                                       // request's first line) to its last header, in all
  qint64 bodyStallMs = 10'000;         // a body that sends nothing for this long is dropped
  qint64 bodyDeadlineMs = 30'000;      // a body a byte at a time: the whole of it within this
  qint64 idleKeepAliveMs = 15'000;     // a kept-alive connection between requests
  int maxConnectionsPerAddress = 64;   // not for a trusted proxy: nginx speaks for many
  int maxConnections = 1000;
  // Per connection, for the request line and headers: above the header
  // limits, so that those answer with our own status first.
  qint64 connectionMemoryBytes = 64 * 1024;
};

}  // namespace pralix::desk
