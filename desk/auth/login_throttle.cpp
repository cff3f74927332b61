#include "auth/login_throttle.h"

#include <algorithm>

namespace pralix::desk {
namespace {

// Beyond this many doublings every delay is the cap anyway; the shift
// stays far from overflowing.
constexpr int kMaxDoublings = 40;

AttemptCount Remembered(const AttemptCount& count, qint64 nowMs, qint64 forgetAfterMs) {
  if (count.attempts <= 0 || nowMs - count.lastAttemptMs >= forgetAfterMs) return AttemptCount{};
  return count;
}

qint64 WaitMs(const AttemptCount& count, qint64 nowMs, const AttemptLimit& limit) {
  if (count.attempts <= 0) return 0;
  return std::max<qint64>(0, count.lastAttemptMs + DelayAfterMs(count.attempts, limit) - nowMs);
}

AttemptCount WithOneMore(const AttemptCount& count, qint64 nowMs) { return {count.attempts + 1, nowMs}; }

}  // namespace

qint64 DelayAfterMs(int attempts, const AttemptLimit& limit) {
  if (attempts < limit.freeAttempts) return 0;
  const int doublings = std::min(attempts - limit.freeAttempts, kMaxDoublings);
  return std::min(limit.firstDelayMs << doublings, limit.maxDelayMs);
}

ThrottleAnswer ReserveAttempt(const LoginCounts& counts, qint64 nowMs, const ThrottleRule& rule) {
  const AttemptCount account = Remembered(counts.accountAtAddress, nowMs, rule.forgetAfterMs);
  const AttemptCount address = Remembered(counts.address, nowMs, rule.forgetAfterMs);
  const qint64 wait =
      std::max(WaitMs(account, nowMs, rule.accountAtAddress), WaitMs(address, nowMs, rule.address));
  if (wait > 0) return {wait, counts};
  return {0, {WithOneMore(account, nowMs), WithOneMore(address, nowMs)}};
}

LoginCounts AfterSuccess(const LoginCounts& counts) {
  // The address keeps the other attempts: signing in to one's own account
  // must not clear the guesses made from there at others'.
  AttemptCount address = counts.address;
  address.attempts = std::max(0, address.attempts - 1);
  return {AttemptCount{}, address};
}

}  // namespace pralix::desk
