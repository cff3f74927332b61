#pragma once
// One DiagData record as the desk keeps it: the body exactly as it came, its
// ten decoded values and what the request told besides.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <array>
#include <optional>

#include "diagdata/diagdata_fields.h"

namespace pralix::desk {

// Positions of the values, in the order of kDiagDataFieldNames.
enum DiagField : int { kIbfm, kPib, kFw, kJx, kTg, kBpdi, kPlu, kCp, kDiff, kH6l };

using DiagValues = std::array<QString, kDiagDataFieldCount>;

// The time a record counts at wherever records are ordered and a printer's
// latest is picked: its test time, but never later than its arrival.  A till
// whose clock runs months ahead (or a forged Pralix-Tested-At) then cannot
// hold a printer's row past the day it came, and the next record takes it.
inline qint64 CountedAtMs(std::optional<qint64> testedAtMs, qint64 receivedAtMs) {
  return testedAtMs ? std::min(*testedAtMs, receivedAtMs) : receivedAtMs;
}

struct DiagRecord {
  QByteArray rawBody;
  DiagValues values;
  qint64 receivedAtMs = 0;            // when the desk had the whole request, UTC
  std::optional<qint64> testedAtMs;   // Pralix-Tested-At, when it was a valid time
  QString clientAddress;
  QString idempotencyKey;             // null: the tool sent none
  QString toolVersion;                // null: the tool sent none (or nothing usable)

  // The time the record stands for: the test's, else the time it arrived.
  qint64 shownAtMs() const { return testedAtMs.value_or(receivedAtMs); }
  qint64 countedAtMs() const { return CountedAtMs(testedAtMs, receivedAtMs); }
};

}  // namespace pralix::desk
