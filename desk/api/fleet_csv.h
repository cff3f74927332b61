#pragma once
// The fleet as a CSV file for spreadsheets: UTF-8 with a byte-order mark
// (so that Excel reads it as UTF-8), ";" between cells (what a Serbian
// locale's spreadsheet expects), CRLF line ends.  The values come from
// shops' tills and must never run as a formula, however the file is opened:
// every text cell is quoted (RFC 4180, '"' doubled), its control, zero-width
// and bidirectional characters shown as "⟨U+202E⟩" as on the pages (line
// breaks stay), and a ' goes before the first character of each piece a
// spreadsheet might read as a cell's start, when that character is =, +, -,
// @, a tab or their fullwidth forms: the cell's start and each start after
// a line break, "," or ";", spaces and quotes skipped (a spreadsheet told to
// trim spaces, or to split at "," where the file splits at ";", starts a
// cell there).  The numbers and times the desk writes itself stay bare.

#include <QByteArray>
#include <QString>

#include "store/desk_store.h"

namespace pralix::desk {

// The byte-order mark and the header row.
QByteArray FleetCsvStart();
QByteArray FleetCsvRow(const PrinterSummary& printer);
QByteArray CsvCell(const QString& value);

// "pralix-printers-2026-12-09.csv", the UTC date of nowMs.
QByteArray FleetCsvFileName(qint64 nowMs);

}  // namespace pralix::desk
