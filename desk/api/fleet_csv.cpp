#include "api/fleet_csv.h"

#include <QStringList>

#include "records/fleet_filter.h"
#include "records/hidden_characters.h"
#include "records/utc_time.h"

namespace pralix::desk {
namespace {

QStringList FindingNames(const PrinterFindings& findings) {
  const std::pair<bool, Finding> flags[] = {
      {findings.freeDailyReportsLow, Finding::FreeZLow}, {findings.articlesHigh, Finding::ArticlesHigh},
      {findings.serialUnknown, Finding::SerialUnknown},  {findings.clockOff, Finding::ClockOff},
      {findings.firmwareUnknown, Finding::FirmwareUnknown}};
  QStringList names;
  for (const auto& [set, finding] : flags)
    if (set) names += QString::fromLatin1(FindingName(finding));
  return names;
}

QByteArray Line(const QList<QByteArray>& cells) { return cells.join(';') + "\r\n"; }

// =, +, -, @ and their fullwidth forms make a formula in one spreadsheet or
// another; a tab starts one where the tab is trimmed away.
bool StartsFormula(QChar c) {
  switch (c.unicode()) {
    case u'=': case u'+': case u'-': case u'@': case u'\t':
    case 0xFF1D: case 0xFF0B: case 0xFF0D: case 0xFF20: return true;
    default: return false;
  }
}

// After these a spreadsheet may start a new cell: a line break (an importer
// that ignores the quotes), and "," or ";" (the file opened with the other
// separator, where the quotes no longer enclose the cell).
bool StartsPiece(QChar c) { return c == u'\r' || c == u'\n' || c == u',' || c == u';'; }

// Trimmed or taken as quoting before a cell's content is read.
bool IsSkippedAtPieceStart(QChar c) { return c == u'"' || (c.isSpace() && c != u'\t' && !StartsPiece(c)); }

bool IsForecastDay(FleetColumn column) { return column == FleetColumn::FreeZ45On || column == FleetColumn::RunsOutOn; }

}  // namespace

QByteArray CsvCell(const QString& value) {
  const QString shown = ShowHiddenCharacters(value, true);
  QString cell = QStringLiteral("\"");
  cell.reserve(shown.size() + 4);
  bool pieceStart = true;  // where a spreadsheet may start reading a cell
  for (const QChar c : shown) {
    if (pieceStart && !IsSkippedAtPieceStart(c)) {
      if (StartsFormula(c)) cell += QLatin1Char('\'');
      pieceStart = false;
    }
    cell += c;
    if (c == u'"') cell += c;
    if (StartsPiece(c)) pieceStart = true;
  }
  return (cell + QLatin1Char('"')).toUtf8();
}

// The fleet page's columns, named as in the JSON, then the rest.  The
// forecast's days came later and go before the dealer's code, which ends
// the line as before: the columns a sheet reads by their place stay there.
QByteArray FleetCsvStart() {
  QList<QByteArray> names;
  for (const FleetColumn column : kAllFleetColumns)
    if (!IsForecastDay(column)) names += ColumnName(column);
  names << "first_seen" << "version" << "findings" << "header" << ColumnName(FleetColumn::FreeZ45On)
        << ColumnName(FleetColumn::RunsOutOn) << "dealer";
  return "\xEF\xBB\xBF" + Line(names);
}

QByteArray FleetCsvRow(const PrinterSummary& printer) {
  const DiagValues& v = printer.values;
  QList<QByteArray> cells;
  for (const FleetColumn column : kAllFleetColumns) {
    if (IsForecastDay(column)) continue;
    switch (column) {
      case FleetColumn::Ibfm: cells += CsvCell(v[kIbfm]); break;
      case FleetColumn::Pib: cells += CsvCell(v[kPib]); break;
      case FleetColumn::Firmware: cells += CsvCell(v[kFw]); break;
      case FleetColumn::Jx: cells += CsvCell(v[kJx]); break;
      case FleetColumn::FreeZ: cells += CsvCell(v[kBpdi]); break;
      case FleetColumn::Articles: cells += CsvCell(v[kPlu]); break;
      case FleetColumn::TaxGroups: cells += CsvCell(v[kTg]); break;
      case FleetColumn::ClockDifference: cells += CsvCell(v[kDiff]); break;
      case FleetColumn::Port: cells += CsvCell(v[kCp]); break;
      case FleetColumn::LastTest: cells += FormatRfc3339(printer.lastSeenMs).toLatin1(); break;
      case FleetColumn::Records: cells += QByteArray::number(printer.recordCount); break;
      case FleetColumn::FreeZ45On:
      case FleetColumn::RunsOutOn: break;  // below, before the dealer
    }
  }
  cells << FormatRfc3339(printer.firstSeenMs).toLatin1() << CsvCell(printer.toolVersion)
        << CsvCell(FindingNames(printer.findings).join(QLatin1Char(' '))) << CsvCell(v[kH6l])
        << printer.forecast.freeZ45On.value_or(QString()).toLatin1() << printer.forecast.runsOutOn.value_or(QString()).toLatin1()
        << CsvCell(printer.dealer);
  return Line(cells);
}

QByteArray FleetCsvFileName(qint64 nowMs) { return "pralix-printers-" + FormatDay(nowMs).toLatin1() + ".csv"; }

}  // namespace pralix::desk
