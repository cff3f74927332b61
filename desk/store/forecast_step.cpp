/*
 * After each stored record, refits the printer's forecast days and writes them to its row.
 */
#include "store/forecast_step.h"

namespace pralix::desk {

void ForecastStep::afterPrinterUpdate(const DiagRecord& record, qint64 recordId) {
  (void)recordId;
  const QString& ibfm = record.values[kIbfm];
  forecast_.writeDays(ibfm, forecast_.daysOf(ibfm));
}

}  // namespace pralix::desk
