#include "store/stored_record_step.h"

#include "store/findings_step.h"
#include "store/forecast_step.h"

namespace pralix::desk {

std::vector<std::unique_ptr<StoredRecordStep>> MakeStoredRecordSteps(const SqlConnection& connection,
                                                                      const SqlDialect& dialect) {
  (void)dialect;
  std::vector<std::unique_ptr<StoredRecordStep>> steps;
  // First: the steps after it read the forecast it writes in the row.
  steps.push_back(std::make_unique<ForecastStep>(connection));
  // Second: the findings, judged with the run-out day the forecast wrote.
  steps.push_back(std::make_unique<FindingsStep>(connection));
  return steps;
}

}  // namespace pralix::desk
