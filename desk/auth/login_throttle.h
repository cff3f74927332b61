#pragma once
// Sign-in attempts slow down per account at a client address and per
// address across accounts: a few go at once, then each further one waits
// twice as long as the one before, up to a cap.  An attempt is counted when
// it is heard, before its password is checked, so that no more checks run
// than the rule allows however many attempts arrive at once; one the rule
// refuses is answered at once, unheard and uncounted.  A success starts its
// account's count at that address again from zero and gives its own attempt
// back to the address.  Failures elsewhere never hold an account at an
// address that has none.  Pure: the counts and the time come in.

#include <QtGlobal>

#include "store/login_counts.h"

namespace pralix::desk {

struct AttemptLimit {
  int freeAttempts;     // heard in a row without a wait
  qint64 firstDelayMs;  // the wait after them, doubled with each further attempt
  qint64 maxDelayMs;
};

struct ThrottleRule {
  AttemptLimit accountAtAddress{5, 30 * 1000, 15 * 60 * 1000};
  // Higher: people behind one shop's or office's address share it.
  AttemptLimit address{20, 30 * 1000, 15 * 60 * 1000};
  // A count whose last attempt is this old starts again from zero.
  qint64 forgetAfterMs = 24LL * 60 * 60 * 1000;
};

// The wait the next attempt owes after `attempts` heard ones (0: none).
qint64 DelayAfterMs(int attempts, const AttemptLimit& limit);

// What an attempt at nowMs gets.
struct ThrottleAnswer {
  qint64 waitMs = 0;   // > 0: refused unheard; try again after this long
  LoginCounts counts;  // heard: the counts with this attempt in; refused: as they were
};
ThrottleAnswer ReserveAttempt(const LoginCounts& counts, qint64 nowMs, const ThrottleRule& rule);

// The counts once a heard attempt turned out the right password.
LoginCounts AfterSuccess(const LoginCounts& counts);

}  // namespace pralix::desk
