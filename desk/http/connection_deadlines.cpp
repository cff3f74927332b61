#include "http/connection_deadlines.h"

namespace pralix::desk {

void ConnectionDeadlines::requestLine(Id id, qint64 nowMs) {
  const auto found = connections_.find(id);
  // A new connection's deadline counts from its start, not from its
  // request line: the line itself may have been sent a byte at a time.
  if (found != connections_.end() && found->second.phase == Phase::Opened) return;
  enter(id, Phase::Head, nowMs);
}

qint64 ConnectionDeadlines::limitFor(Phase phase) const {
  switch (phase) {
    case Phase::Opened:
    case Phase::Head: return limits_.headerDeadlineMs;
    case Phase::Idle: return limits_.idleKeepAliveMs;
    case Phase::Body: return limits_.bodyDeadlineMs;
    case Phase::Answering: return -1;
  }
  return -1;
}

std::vector<ConnectionDeadlines::Id> ConnectionDeadlines::overdue(qint64 nowMs) {
  std::vector<Id> late;
  for (auto it = connections_.begin(); it != connections_.end();) {
    const qint64 limit = limitFor(it->second.phase);
    if (limit >= 0 && nowMs - it->second.sinceMs > limit) {
      late.push_back(it->first);
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
  return late;
}

std::size_t ConnectionDeadlines::midRequest() const {
  std::size_t count = 0;
  for (const auto& [id, state] : connections_)
    count += state.phase == Phase::Head || state.phase == Phase::Body || state.phase == Phase::Answering;
  return count;
}

}  // namespace pralix::desk
