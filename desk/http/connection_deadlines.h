#pragma once
// Deadlines of our own for the connections, on top of the HTTP library's
// time-out, which starts again with every byte and so lets a client that
// sends one byte every few seconds hold a connection for ever.  Each
// connection is in one phase at a time; the phases that wait for the client
// end at a fixed time counted from when they began:
//   Opened:   a new connection has headerDeadlineMs to finish its first head;
//   Idle:     a kept-alive connection has idleKeepAliveMs to start its next
//             request line;
//   Head:     a request line came; the rest of its head within headerDeadlineMs;
//   Body:     the head is whole; the body within bodyDeadlineMs (its stalls
//             the library's own time-out ends sooner).
// Answering waits for our own answer (a commit): no deadline here.
// Pure bookkeeping under a clock the caller gives; not thread-safe.

#include <QtGlobal>
#include <unordered_map>
#include <vector>

#include "http/http_limits.h"

namespace pralix::desk {

class ConnectionDeadlines {
 public:
  using Id = quint64;
  enum class Phase { Opened, Idle, Head, Body, Answering };

  explicit ConnectionDeadlines(const HttpLimits& limits) : limits_(limits) {}

  void opened(Id id, qint64 nowMs) { enter(id, Phase::Opened, nowMs); }
  // A request line arrived (on a new or a kept-alive connection).
  void requestLine(Id id, qint64 nowMs);
  void headComplete(Id id, qint64 nowMs) { enter(id, Phase::Body, nowMs); }
  void bodyComplete(Id id, qint64 nowMs) { enter(id, Phase::Answering, nowMs); }
  // The answer is out: the connection waits for its next request.
  void answered(Id id, qint64 nowMs) { enter(id, Phase::Idle, nowMs); }
  void closed(Id id) { connections_.erase(id); }

  // The connections whose phase has outlived its deadline; each is named
  // once (it then counts as closed).
  std::vector<Id> overdue(qint64 nowMs);

  std::size_t count() const { return connections_.size(); }
  // Connections with part of a request received and not yet answered.
  std::size_t midRequest() const;

 private:
  struct State {
    Phase phase;
    qint64 sinceMs;
  };
  void enter(Id id, Phase phase, qint64 nowMs) { connections_[id] = {phase, nowMs}; }
  qint64 limitFor(Phase phase) const;

  HttpLimits limits_;
  std::unordered_map<Id, State> connections_;
};

}  // namespace pralix::desk
