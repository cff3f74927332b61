#pragma once
// A printer's forecast from its records as they stand, and the row's copy
// of its days (printers.free_z_45_on, runs_out_on).  The records read are
// the printer page's own: its newest kForecastRecords by the time they
// count at, then arrival order, down records_by_printer from its end, and
// only as far back as the window before the newest readable free Z count.

#include <QSqlQuery>
#include <QString>
#include <memory>

#include "records/forecast_days.h"
#include "store/sql_connection.h"

namespace pralix::desk {

class PrinterForecast {
 public:
  explicit PrinterForecast(const SqlConnection& connection);

  // Throws StoreFailure.
  ForecastDays daysOf(const QString& ibfm);
  void writeDays(const QString& ibfm, const ForecastDays& days);
  // Ends the statements after a failed transaction.
  void finish();

 private:
  QSqlQuery recent_;
  QSqlQuery update_;
};

// Every printer's row from its records: for a database whose rows predate
// the columns.  Throws StoreFailure.
void FillEveryForecast(const SqlConnection& connection);

}  // namespace pralix::desk
