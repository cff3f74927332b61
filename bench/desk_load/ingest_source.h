#pragma once
// DiagData records for the ingest benchmarks, numbered so that every
// Idempotency-Key is new, spread over a fixed set of printers: as a record
// for the store (the floor) or as the whole POST the tool sends.

#include <QByteArray>

#include "records/diag_record.h"

namespace pralix::bench {

class IngestSource {
 public:
  static constexpr int kPrinters = 1000;  // records spread over this many printers

  desk::DiagRecord nextRecord();
  QByteArray nextRequest();

 private:
  int records_ = 0;
};

}  // namespace pralix::bench
