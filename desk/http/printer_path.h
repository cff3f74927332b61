#pragma once
// The paths that name a printer: the pages' /printers/IBFM and
// /printers/IBFM/records/ID/raw, the API's /api/printers/IBFM[/records].  A
// serial is whatever a till sent: it may hold "/" or "%" (a damaged reply),
// or be empty (the printer gave none), so a link carries it as one
// percent-encoded segment: "/printers/AG%2F1", "/printers/" for none.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "http/http_exchange.h"

namespace pralix::desk {

inline constexpr char kPrintersPrefix[] = "/printers/";

// What may follow the serial: fixed segments, "{id}" for a record id (a
// positive decimal number).
using PathTail = QStringList;

struct SerialPath {
  QString ibfm;
  std::size_t tail = 0;              // which of the tails asked for
  std::optional<qint64> recordId;    // when that tail has "{id}"
};

// The request's path after prefix, as the serial and one of the tails.
// From rawPath when the HTTP server gives it: the serial is the first
// segment, percent-decoded once, and the rest must be a tail.  Otherwise
// from the decoded path, where a "/" of the serial looks like the path's
// own: the serial is what comes before the first tail (in the order given)
// that ends the path, so a serial that itself ends like a tail is reached
// only through a raw path.  Nothing when the path is not under prefix or no
// tail fits.
std::optional<SerialPath> SplitSerialPath(const HttpRequest& request, const QString& prefix,
                                          const std::vector<PathTail>& tails);

struct PrinterPath {
  QString ibfm;
  std::optional<qint64> rawRecordId;  // set for .../records/ID/raw
};

std::optional<PrinterPath> ParsePrinterPath(const HttpRequest& request);

}  // namespace pralix::desk
