#pragma once
// One event as it goes out to a channel: the finding or change, the printer
// and what the desk knew of it when the event happened.

#include <QString>
#include <optional>

#include "records/diag_record.h"

namespace pralix::desk {

struct AlertEvent {
  qint64 id = 0;          // the stored event's; 0 for a test event
  QString type;           // finding.opened, finding.resolved, printer.changed, test
  QString finding;        // free-z-below-45 ...; pib-changed or firmware-changed for a change
  int days = 0;           // the threshold of runs-out-soon and not-seen; 0 for the others
  QString ibfm;
  QString pib;
  QString dealer;         // null: the admins' printer
  QString beforeValue;    // a change's old and new PIB or firmware
  QString afterValue;
  std::optional<DiagValues> values;      // the record's ten values
  QString freeZ45On;      // YYYY-MM-DD, null: no forecast
  QString runsOutOn;
  std::optional<qint64> recordReceivedAtMs;
  qint64 happenedAtMs = 0;
  QString channelName;    // for a test event: the channel tested

  bool isTest() const { return type == QLatin1String("test"); }
};

// A test event for the channel, at nowMs.
AlertEvent TestEvent(const QString& channelName, qint64 nowMs);

// "opened", "resolved" or "changed": how the subject and text name it.
QString EventVerb(const AlertEvent& event);

// The printer page's absolute address: publicUrl + "/printers/" + IBFM; null
// without a public URL or IBFM.
QString PrinterUrl(const QString& publicUrl, const QString& ibfm);

}  // namespace pralix::desk
