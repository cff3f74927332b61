#pragma once
// The desks a benchmark measures: the one built beside it and, when
// PRALIX_DESK_BASELINE_BIN names one (scripts/bench builds it with
// scripts/lib/desk_baseline.sh), an older build measured in the same rounds,
// so that the machine's load hits both alike and their ratio holds better
// than either figure.

#include <QString>
#include <cstddef>
#include <vector>

namespace pralix::bench {

struct DeskProgram {
  const char* label;  // "new" (this build) or "old" (the baseline)
  QString path;
};

// This build's desk first; the baseline second when it is named and can be
// run (a named program that is not there is said on standard error).
std::vector<DeskProgram> DeskPrograms();

// The order the desks take in a round: it alternates from round to round
// (new, old; old, new; ...) so that neither always runs first.
std::vector<std::size_t> InterleavedOrder(std::size_t desks, int round);

}  // namespace pralix::bench
