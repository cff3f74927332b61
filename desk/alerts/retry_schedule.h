#pragma once
// When a delivery that failed is tried again: pauses that double from 5 s
// up to 1 h, until 24 h after it was queued; then it is given up.

#include <QtGlobal>
#include <optional>

namespace pralix::desk {

inline constexpr qint64 kFirstRetryPauseMs = 5'000;
inline constexpr qint64 kLongestRetryPauseMs = 3'600'000;
inline constexpr qint64 kGiveUpAfterMs = 24 * 3'600'000LL;

// The pause after the attempt numbered attempts (1 for the first).
qint64 RetryPauseMs(int attempts);

// When to try again after attempts failed attempts, the last at nowMs; nothing
// when the delivery, queued at queuedAtMs, is to be given up.
std::optional<qint64> NextAttemptAt(int attempts, qint64 queuedAtMs, qint64 nowMs);

}  // namespace pralix::desk
