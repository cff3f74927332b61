#include "store/counted_test_times.h"

#include <QSqlQuery>
#include <QStringList>

#include "store/printer_row.h"

namespace pralix::desk {
namespace {

// tested_at stays as the tool sent it; seen_at, the time records are
// ordered by, is brought down to the arrival, and each printer that had
// such a record picks its latest row again (its findings with it).
void CountTestTimesUpToArrival(const SqlConnection& connection) {
  QSqlQuery ahead(connection.database());
  ahead.setForwardOnly(true);
  Prepare(ahead, QStringLiteral("SELECT DISTINCT ibfm FROM records WHERE seen_at > received_at"));
  Execute(ahead);
  QStringList printers;
  while (ahead.next()) printers += ahead.value(0).toString();
  ahead.finish();
  connection.execute(QStringLiteral("UPDATE records SET seen_at = received_at WHERE seen_at > received_at"));
  for (const QString& ibfm : printers) RebuildPrinterRow(connection, ibfm);
}

}  // namespace

Migration TestTimesCountUpToArrival() {
  return {4, "test times count up to the arrival", {}, CountTestTimesUpToArrival};
}

}  // namespace pralix::desk
