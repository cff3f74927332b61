/*
 * Writes one line per finished request. RoutePattern names the route, so no path text a client
 * chose is logged, and ClientAddress picks the client with the trusted proxies in mind.
 * AccessLogLine then joins time, client, method, route, status, bytes and milliseconds with
 * spaces.
 */
#include "ops/access_log.h"

#include <QDateTime>

#include "http/route_pattern.h"
#include "ops/health_endpoint.h"
#include "records/request_headers.h"

namespace pralix::desk {

QByteArray AccessLogLine(qint64 atMs, const QString& client, const FinishedRequest& request, const QString& route) {
  const QString at = QDateTime::fromMSecsSinceEpoch(atMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
  // A method is a token of the request line; anything else is not echoed.
  QByteArray method = request.method;
  // Any byte outside A to Z, lowercase letters included, turns the method into "-", and so does an
  // empty method.
  for (const char c : method)
    if (!(c >= 'A' && c <= 'Z')) {
      method = "-";
      break;
    }
  if (method.isEmpty()) method = "-";
  // The duration is in milliseconds with two decimals, so 0.0123 s becomes "12.30".
  return at.toLatin1() + ' ' + client.toLatin1() + ' ' + method + ' ' + route.toUtf8() + ' ' +
         QByteArray::number(request.status) + ' ' + QByteArray::number(request.bytes) + ' ' +
         QByteArray::number(request.seconds * 1000.0, 'f', 2);
}

AccessLog::AccessLog(QStringList exactPaths, QList<QHostAddress> trustedProxies, Clock nowMs, Sink sink)
    : exactPaths_(std::move(exactPaths)),
      trustedProxies_(std::move(trustedProxies)),
      nowMs_(std::move(nowMs)),
      sink_(std::move(sink)) {}

void AccessLog::finished(const FinishedRequest& request) {
  const QString route = RoutePattern(request.path, exactPaths_);
  const bool healthCheck = route == QLatin1String(kLivePath) || route == QLatin1String(kReadyPath);
  // A live or ready check is logged only when it did not answer 200.
  if (healthCheck && request.status == 200) return;
  const QString client = ClientAddress(request.peer, request.forwardedFor, trustedProxies_);
  sink_(AccessLogLine(nowMs_(), client, request, route) + '\n');
}

}  // namespace pralix::desk
