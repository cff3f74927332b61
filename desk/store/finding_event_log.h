#pragma once
// The one way an event enters the desk: a finding opened or resolved, or a
// printer's PIB or firmware changed.  Every event, whether from a record,
// the not-seen sweep or a flagged firmware, goes through AppendFindingEvent
// in the transaction that caused it, so a crash can neither lose nor
// invent one.

#include <QString>
#include <optional>

#include "store/sql_connection.h"

namespace pralix::desk {

struct FindingEvent {
  QString ibfm;
  QString dealer;       // the printer's dealer when it happened; null: none
  QString type;         // finding_event::kOpened, kResolved, kPrinterChanged
  QString finding;      // a name of FindingNames()
  int days = 0;         // the threshold of runs-out-soon and not-seen, else 0
  std::optional<QString> beforeValue;  // printer.changed: the old PIB or fw; else none
  std::optional<QString> afterValue;   // printer.changed: the new one; else none
  std::optional<qint64> recordId;  // the record it is about (the printer's latest)
  qint64 happenedAtMs = 0;
};

// Inserts the event in the caller's transaction and returns its id.
// Throws StoreFailure (and the caller's transaction is rolled back).
qint64 AppendFindingEvent(const SqlConnection& connection, const FindingEvent& event);

}  // namespace pralix::desk
