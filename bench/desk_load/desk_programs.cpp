/*
 * Chooses which desk builds a benchmark runs and in what order. This build's desk is always
 * included; an older one is added when an environment variable names an executable file. The order
 * rotates from round to round.
 */
#include "desk_load/desk_programs.h"

#include <QFileInfo>
#include <cstdio>

namespace pralix::bench {

std::vector<DeskProgram> DeskPrograms() {
  std::vector<DeskProgram> programs{{"new", QStringLiteral(PRALIX_DESK_BIN)}};
  const QString baseline = qEnvironmentVariable("PRALIX_DESK_BASELINE_BIN");
  if (baseline.isEmpty()) return programs;
  if (!QFileInfo(baseline).isExecutable()) {
    std::fprintf(stderr, "PRALIX_DESK_BASELINE_BIN=%s is no program: measuring this build's desk alone\n",
                 qPrintable(baseline));
    return programs;
  }
  programs.push_back({"old", baseline});
  return programs;
}

std::vector<std::size_t> InterleavedOrder(std::size_t desks, int round) {
  std::vector<std::size_t> order;
  // Rotation: with 3 desks, round 1 gives 1,2,0 and round 2 gives 2,0,1.
  for (std::size_t k = 0; k < desks; ++k) order.push_back((k + std::size_t(round)) % desks);
  return order;
}

}  // namespace pralix::bench
