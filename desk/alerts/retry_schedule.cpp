#include "alerts/retry_schedule.h"

namespace pralix::desk {

// Doubles from the first pause once for each attempt after the first, stopping at the cap.
// Attempts 1, 2 and 3 give 5 s, 10 s and 20 s; attempts 11 and later give 1 h.
qint64 RetryPauseMs(int attempts) {
  qint64 pause = kFirstRetryPauseMs;
  for (int i = 1; i < attempts && pause < kLongestRetryPauseMs; ++i) pause *= 2;
  return qMin(pause, kLongestRetryPauseMs);
}

std::optional<qint64> NextAttemptAt(int attempts, qint64 queuedAtMs, qint64 nowMs) {
  const qint64 next = nowMs + RetryPauseMs(attempts);
  if (next > queuedAtMs + kGiveUpAfterMs) return std::nullopt;
  return next;
}

}  // namespace pralix::desk
