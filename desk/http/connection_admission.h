#pragma once
// How many connections each client address holds, so that one address
// cannot take every connection the desk has.  A trusted proxy (nginx in
// front) is held only by the overall limit: it carries every client.
// Not thread-safe; the caller serialises.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <unordered_map>

#include "http/http_limits.h"

namespace pralix::desk {

class ConnectionAdmission {
 public:
  ConnectionAdmission(const HttpLimits& limits, QList<QHostAddress> trustedProxies)
      : limits_(limits), trusted_(std::move(trustedProxies)) {}

  // True, and counted, when the address may open one more connection.
  bool admit(const QHostAddress& peer);
  // A connection admitted before has closed.
  void release(const QHostAddress& peer);
  int total() const { return total_; }

 private:
  bool trusted(const QHostAddress& peer) const;
  static QString key(const QHostAddress& peer);

  HttpLimits limits_;
  QList<QHostAddress> trusted_;
  std::unordered_map<QString, int> perAddress_;
  int total_ = 0;
};

}  // namespace pralix::desk
