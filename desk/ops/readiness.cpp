/*
 * Keeps the askers of the readiness question in a list, with a deadline each, under one mutex. ask
 * reports whether a probe must start. An asker who joins the list leaves it once, through
 * probeFinished, answerOverdue or stopping. Its answer is called only after the lock is released,
 * so an answer may call back into this object.
 */
#include "ops/readiness.h"

#include <algorithm>

namespace pralix::desk {

namespace {

const QString kStopping = QStringLiteral("the desk is stopping");

void AnswerAll(const std::vector<Readiness::Answer>& answers, bool ready, const QString& why) {
  for (const Readiness::Answer& answer : answers) answer(ready, why);
}

}  // namespace

bool Readiness::ask(qint64 nowMs, Answer answer) {
  std::unique_lock lock(mutex_);
  if (stopping_) {
    // The lock is released before answering, so an answer that asks again cannot block on the same
    // mutex.
    lock.unlock();
    answer(false, kStopping);
    return false;
  }
  // The deadline is the asking time plus the time allowed: asked at 1000 with 300 allowed, the
  // asker is overdue once answerOverdue gets 1300 or later.
  waiting_.push_back({nowMs + answerWithinMs_, std::move(answer)});
  // Only an asker who finds no probe running gets true, so askers who come together share one
  // probe.
  if (probing_) return false;
  probing_ = true;
  return true;
}

void Readiness::probeFinished(bool answered, const QString& why) {
  std::vector<Answer> answers;
  {
    std::lock_guard lock(mutex_);
    probing_ = false;
    for (Waiting& waiting : waiting_) answers.push_back(std::move(waiting.answer));
    waiting_.clear();
  }
  AnswerAll(answers, answered, why);
}

void Readiness::answerOverdue(qint64 nowMs) {
  std::vector<Answer> answers;
  {
    std::lock_guard lock(mutex_);
    // Askers still inside their time stay first, in their order; the ones whose deadline is at or
    // before nowMs are moved out behind them and erased.
    const auto overdue = std::stable_partition(waiting_.begin(), waiting_.end(),
                                               [nowMs](const Waiting& waiting) { return waiting.deadlineMs > nowMs; });
    for (auto it = overdue; it != waiting_.end(); ++it) answers.push_back(std::move(it->answer));
    waiting_.erase(overdue, waiting_.end());
  }
  AnswerAll(answers, false, QStringLiteral("the database did not answer within %1 ms").arg(answerWithinMs_));
}

std::optional<qint64> Readiness::nextDeadline() const {
  std::lock_guard lock(mutex_);
  std::optional<qint64> earliest;
  for (const Waiting& waiting : waiting_)
    if (!earliest || waiting.deadlineMs < *earliest) earliest = waiting.deadlineMs;
  return earliest;
}

void Readiness::stopping() {
  std::vector<Answer> answers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (Waiting& waiting : waiting_) answers.push_back(std::move(waiting.answer));
    waiting_.clear();
  }
  AnswerAll(answers, false, kStopping);
}

}  // namespace pralix::desk
