#pragma once
// Work that belongs in the transaction of each stored record, beside the
// record and its printer row: what the row derives from the printer's
// records (its forecast) and what a record changes (the findings it opens
// or resolves).  A step runs on the writer's connection; when it throws,
// the whole transaction is rolled back, the record with it.

#include <memory>
#include <vector>

#include "records/diag_record.h"
#include "store/sql_connection.h"
#include "store/sql_dialect.h"

namespace pralix::desk {

class StoredRecordStep {
 public:
  virtual ~StoredRecordStep() = default;

  // Before the printer's row takes the record: the row still holds what the
  // printer was (nothing for a printer seen for the first time).
  virtual void beforePrinterUpdate(const DiagRecord& record) { (void)record; }
  // After the record is inserted and the printer's row updated (its latest
  // values are the newest record's, which need not be this one: a late
  // resend of an old test does not replace a newer one).  Throws
  // StoreFailure.
  virtual void afterPrinterUpdate(const DiagRecord& record, qint64 recordId) = 0;
  // Ends the step's statements after a failed transaction.
  virtual void finish() {}
};

// The steps every stored record goes through, in the order they run.
std::vector<std::unique_ptr<StoredRecordStep>> MakeStoredRecordSteps(const SqlConnection& connection,
                                                                      const SqlDialect& dialect);

}  // namespace pralix::desk
