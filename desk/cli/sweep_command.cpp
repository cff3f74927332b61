// "sweep": opens the findings that time alone brings (not-seen,
// runs-out-soon) once, now, as "serve" does every minute: for a test or a
// cron job on a desk that is not serving.  Exit status 0 done, 1 the
// database failed, 2 a usage error.

#include <QDateTime>

#include "cli/command_database.h"
#include "cli/desk_commands.h"
#include "store/migrated_connection.h"
#include "store/timed_findings_sweep.h"

namespace pralix::desk {
namespace {

QString Findings(qint64 count) {
  return count == 1 ? QStringLiteral("1 finding") : QStringLiteral("%1 findings").arg(count);
}

int RunSweep(const CommandCall& call) {
  int status = 0;
  const std::optional<DatabaseUrl> url = CommandDatabase(call, Opening::Existing, status);
  if (!url) return status;
  try {
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const MigratedConnection opened = OpenMigratedConnection(*url, nowMs);
    const SweepResult result = SweepTimedFindings(*opened.connection, *opened.dialect, nowMs);
    call.console.out << "opened " << Findings(result.notSeen) << " not-seen and " << Findings(result.runsOutSoon)
                     << " runs-out-soon" << Qt::endl;
    return 0;
  } catch (const StoreFailure& failure) {
    return Refuse(call.console, failure.message());
  }
}

}  // namespace

CommandTable SweepCommands() {
  CommandRow sweep;
  sweep.words = QStringLiteral("sweep");
  sweep.summary = QStringLiteral("open the findings time brings, once, now");
  sweep.options = {DatabaseOption()};
  sweep.description = QStringLiteral(
      "Opens not-seen for every printer with no record for 90 days (and for each\n"
      "number of days an alert rule names) and runs-out-soon for every printer whose\n"
      "forecast runs out within them, with their events.  serve does the same every\n"
      "minute; the printer's next record resolves them.\n");
  sweep.run = RunSweep;
  return {sweep};
}

}  // namespace pralix::desk
