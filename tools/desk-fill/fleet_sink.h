#pragma once
// Where the made-up fleet goes: its dealers, records in the order the desk
// received them, each with the id the desk would have given it, then one row
// per printer with the dealer it is assigned to.
// Only the implementations know SQL.

#include <QStringList>
#include <vector>

#include "records/diag_record.h"

namespace pralix::desk::fill {

struct NumberedRecord {
  qint64 id;
  DiagRecord record;
};

// A printer as the desk's store leaves it after all its records: the values
// of its latest record (by test time, else arrival; a later arrival wins a
// tie) and what all of them add up to.
struct FleetPrinter {
  DiagRecord latest;
  qint64 latestId = 0;
  qint64 firstSeenMs = 0;
  qint64 lastSeenMs = 0;
  qint64 recordCount = 0;
  QString dealer;  // the code of the dealer it is assigned to; empty for none
};

class FleetSink {
 public:
  virtual ~FleetSink() = default;
  // One batch, in id order, as one transaction.
  // The dealers, made at atMs, before the printers assigned to them.
  virtual void addDealers(const QStringList& codes, qint64 atMs) = 0;
  virtual void addRecords(const std::vector<NumberedRecord>& records) = 0;
  virtual void addPrinters(const std::vector<FleetPrinter>& printers) = 0;
  // After the last batch: what the database needs to go on as the desk's
  // (the next id after the last one given).
  virtual void finish() = 0;
};

}  // namespace pralix::desk::fill
