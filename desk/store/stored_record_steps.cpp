#include "store/stored_record_step.h"

#include "store/findings_step.h"

namespace pralix::desk {

std::vector<std::unique_ptr<StoredRecordStep>> MakeStoredRecordSteps(const SqlConnection& connection,
                                                                      const SqlDialect& dialect) {
  (void)dialect;
  std::vector<std::unique_ptr<StoredRecordStep>> steps;
  // After the forecast step (it comes first): the findings read the
  // run-out day it writes in the row.
  steps.push_back(std::make_unique<FindingsStep>(connection));
  return steps;
}

}  // namespace pralix::desk
