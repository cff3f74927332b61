#pragma once
// One exchange as it ended on the desk's port, for the access log and the
// metrics: who asked (before the trusted proxy's X-Forwarded-For is read),
// the method as sent, the path, the status, the body bytes sent and how
// long it took from the request line to the last byte handed to the socket.
// Never the query, a header's value beyond X-Forwarded-For, or a body.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace pralix::desk {

struct FinishedRequest {
  QHostAddress peer;
  QList<QByteArray> forwardedFor;
  QByteArray method;
  QString path;
  int status = 0;
  qint64 bytes = 0;
  double seconds = 0;
};

class RequestObserver {
 public:
  virtual ~RequestObserver() = default;
  // Called on the HTTP library's thread, once per answered request;
  // must be thread-safe and quick.
  virtual void finished(const FinishedRequest& request) = 0;
};

}  // namespace pralix::desk
