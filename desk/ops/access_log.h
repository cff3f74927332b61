#pragma once
// One line per answered request, for the journal: the time (UTC), the
// client's address (the trusted proxy's X-Forwarded-For read as the ingest
// reads it), the method, the route's pattern, the status, the body bytes
// and the milliseconds it took.  Never a query, a cookie, an Authorization
// header, a form field or a body.  The health checks are left out while
// they answer 200, so a monitor asking every second fills nothing.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <functional>

#include "http/finished_request.h"

namespace pralix::desk {

// The line without its end of line.
QByteArray AccessLogLine(qint64 atMs, const QString& client, const FinishedRequest& request, const QString& route);

class AccessLog : public RequestObserver {
 public:
  using Clock = std::function<qint64()>;
  // Called from the HTTP library's thread with each whole line, "\n" and
  // all: it must write it at once and in one piece.
  using Sink = std::function<void(const QByteArray& line)>;

  AccessLog(QStringList exactPaths, QList<QHostAddress> trustedProxies, Clock nowMs, Sink sink);

  void finished(const FinishedRequest& request) override;

 private:
  const QStringList exactPaths_;
  const QList<QHostAddress> trustedProxies_;
  Clock nowMs_;
  Sink sink_;
};

}  // namespace pralix::desk
