/*
 * Runs two threads over a shared State. The probe thread waits for probeWanted, runs the probe and
 * gives its result to the Readiness. The deadline thread sleeps until the earliest waiting
 * deadline and answers the overdue askers. ask sets probeWanted when Readiness says a probe must
 * start, and wakes both threads through the one condition variable. The destructor marks the desk
 * as stopping, sets quit and joins the deadline thread; it joins the probe thread only if no probe
 * is running and detaches it otherwise.
 */
#include "ops/readiness_prober.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pralix::desk {

struct ReadinessProber::State {
  State(Clock clock, qint64 answerWithinMs) : nowMs(std::move(clock)), readiness(answerWithinMs) {}

  Clock nowMs;
  Readiness readiness;
  std::mutex mutex;
  std::condition_variable wake;
  bool probeWanted = false;
  bool quit = false;
  bool probing = false;
  std::thread probeThread;
  std::thread deadlineThread;
};

namespace {

void RunProbes(const std::shared_ptr<ReadinessProber::State>& state, const ReadinessProber::ProbeMaker& make) {
  ReadinessProber::Probe probe;
  for (;;) {
    {
      std::unique_lock lock(state->mutex);
      state->wake.wait(lock, [&] { return state->probeWanted || state->quit; });
      if (state->quit) return;
      state->probeWanted = false;
      state->probing = true;
    }
    // The probe is made on the first wanted probe, inside this thread, so the probe and its
    // connection belong to it.
    if (!probe) probe = make();
    QString why;
    const bool answered = probe(&why);
    // The result goes to everyone waiting at this moment; an asker who comes later starts a new
    // probe.
    state->readiness.probeFinished(answered, why);
    std::lock_guard lock(state->mutex);
    state->probing = false;
  }
}

void AnswerOverdue(const std::shared_ptr<ReadinessProber::State>& state) {
  std::unique_lock lock(state->mutex);
  while (!state->quit) {
    const std::optional<qint64> deadline = state->readiness.nextDeadline();
    if (!deadline) {
      state->wake.wait(lock);
      continue;
    }
    // Sleeps no longer than the earliest deadline is away; the notify from a new ask wakes the
    // wait, so the next deadline is read again.
    const qint64 left = *deadline - state->nowMs();
    if (left > 0) {
      state->wake.wait_for(lock, std::chrono::milliseconds(left));
      continue;
    }
    // The state's lock is dropped while answering, so ask and the probe thread are not held up by
    // the answers' callbacks.
    lock.unlock();
    state->readiness.answerOverdue(state->nowMs());
    lock.lock();
  }
}

}  // namespace

ReadinessProber::ReadinessProber(ProbeMaker makeProbe, Clock nowMs, qint64 answerWithinMs)
    : state_(std::make_shared<State>(std::move(nowMs), answerWithinMs)) {
  // Each thread holds its own copy of the shared pointer, so a detached probe thread keeps State
  // alive after the prober is gone.
  state_->probeThread = std::thread([state = state_, make = std::move(makeProbe)] { RunProbes(state, make); });
  state_->deadlineThread = std::thread([state = state_] { AnswerOverdue(state); });
}

ReadinessProber::~ReadinessProber() {
  stopping();
  bool hanging = false;
  {
    std::lock_guard lock(state_->mutex);
    state_->quit = true;
    // probing is read under the same lock that sets quit, and decides below between join and
    // detach.
    hanging = state_->probing;
  }
  state_->wake.notify_all();
  state_->deadlineThread.join();
  // A probe stuck on a vanished database keeps the state alive by itself.
  if (hanging)
    state_->probeThread.detach();
  else
    state_->probeThread.join();
}

void ReadinessProber::ask(Readiness::Answer answer) {
  const bool startProbe = state_->readiness.ask(state_->nowMs(), std::move(answer));
  {
    std::lock_guard lock(state_->mutex);
    if (startProbe) state_->probeWanted = true;
  }
  state_->wake.notify_all();
}

void ReadinessProber::stopping() { state_->readiness.stopping(); }

}  // namespace pralix::desk
