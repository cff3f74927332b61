#pragma once
// How many sign-in attempts were heard lately, as the database keeps them:
// for an account at one client address, and for the address across every
// account.  The rule that reads and moves them is auth/login_throttle.h.

#include <QtGlobal>

namespace pralix::desk {

struct AttemptCount {
  int attempts = 0;          // heard since the count last started from zero
  qint64 lastAttemptMs = 0;  // when the newest of them was heard; 0 with none

  bool operator==(const AttemptCount&) const = default;
};

struct LoginCounts {
  AttemptCount accountAtAddress;
  AttemptCount address;

  bool operator==(const LoginCounts&) const = default;
};

}  // namespace pralix::desk
