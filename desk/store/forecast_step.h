#pragma once
// The printer's forecast kept in its row: after each stored record, the
// days are fitted again to the printer's records as they now stand (a late
// resend of an old record moves the line too), in the record's transaction.

#include "store/printer_forecast.h"
#include "store/stored_record_step.h"

namespace pralix::desk {

class ForecastStep : public StoredRecordStep {
 public:
  explicit ForecastStep(const SqlConnection& connection) : forecast_(connection) {}

  void afterPrinterUpdate(const DiagRecord& record, qint64 recordId) override;
  void finish() override { forecast_.finish(); }

 private:
  PrinterForecast forecast_;
};

}  // namespace pralix::desk
