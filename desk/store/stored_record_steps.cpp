#include "store/stored_record_step.h"

namespace pralix::desk {

std::vector<std::unique_ptr<StoredRecordStep>> MakeStoredRecordSteps(const SqlConnection& connection,
                                                                      const SqlDialect& dialect) {
  (void)connection;
  (void)dialect;
  std::vector<std::unique_ptr<StoredRecordStep>> steps;
  return steps;
}

}  // namespace pralix::desk
