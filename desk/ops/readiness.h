#pragma once
// What /readyz answers, as a rule apart from threads and sockets: not ready
// from the moment the desk is told to stop; otherwise ready when the
// database answered a trivial question within the time allowed.  Askers who
// come while a probe runs wait for that probe's answer; one not answered by
// its deadline is told "not ready" at once, whatever the probe does later.
// Every asker is answered exactly once.  Thread-safe; answers are called
// outside the lock.

#include <QString>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace pralix::desk {

class Readiness {
 public:
  using Answer = std::function<void(bool ready, const QString& why)>;

  explicit Readiness(qint64 answerWithinMs) : answerWithinMs_(answerWithinMs) {}

  // Asked at nowMs.  True when the caller must start a probe (none runs);
  // the answer comes from probeFinished or answerOverdue.  A stopping desk
  // answers at once and starts nothing.
  bool ask(qint64 nowMs, Answer answer);
  // The probe's result, for everyone still waiting.
  void probeFinished(bool answered, const QString& why);
  // Answers "not ready" to the askers whose deadline has passed.
  void answerOverdue(qint64 nowMs);
  // The earliest deadline of a waiting asker, if any.
  std::optional<qint64> nextDeadline() const;
  // From now on every asker, waiting or new, is told the desk is stopping.
  void stopping();

 private:
  struct Waiting {
    qint64 deadlineMs;
    Answer answer;
  };

  const qint64 answerWithinMs_;
  mutable std::mutex mutex_;
  std::vector<Waiting> waiting_;
  bool probing_ = false;
  bool stopping_ = false;
};

}  // namespace pralix::desk
