#pragma once
// /readyz's database question on a thread of its own, because a query may
// hang on a database that went away, and a second thread that answers the
// askers whose deadline passed meanwhile: every asker is answered within
// the time allowed, whatever the database does.  The threads' state is
// shared with them, so a probe still hanging when the desk exits is left
// behind rather than waited for.

#include <QString>
#include <functional>
#include <memory>

#include "ops/readiness.h"

namespace pralix::desk {

class ReadinessProber {
 public:
  // Runs on the probe thread: true when the database answered, else false
  // with the reason.
  using Probe = std::function<bool(QString* why)>;
  // Called once, on the probe thread, to make the probe (and its
  // connection, which belongs to that thread).
  using ProbeMaker = std::function<Probe()>;
  using Clock = std::function<qint64()>;

  ReadinessProber(ProbeMaker makeProbe, Clock nowMs, qint64 answerWithinMs);
  ~ReadinessProber();
  ReadinessProber(const ReadinessProber&) = delete;
  ReadinessProber& operator=(const ReadinessProber&) = delete;

  // From any thread; the answer comes from one of the prober's threads, or
  // at once when the desk is stopping.
  void ask(Readiness::Answer answer);
  // The desk was told to stop: every asker is told so from now on.
  void stopping();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace pralix::desk
