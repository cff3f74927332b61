#include "cli/fleet_listing.h"

#include <QStringList>
#include <algorithm>

#include "records/hidden_characters.h"
#include "records/printer_findings.h"
#include "records/utc_time.h"

namespace pralix::desk {
namespace {

QString NumberOrDash(const std::optional<int>& number) { return number ? QString::number(*number) : QStringLiteral("-"); }

QString FindingNames(const PrinterFindings& findings) {
  QStringList names;
  if (findings.freeDailyReportsLow) names += QStringLiteral("free-z");
  if (findings.articlesHigh) names += QStringLiteral("articles");
  if (findings.serialUnknown) names += QStringLiteral("serial");
  if (findings.clockOff) names += QStringLiteral("clock");
  if (findings.firmwareUnknown) names += QStringLiteral("firmware");
  return names.isEmpty() ? QStringLiteral("-") : names.join(QLatin1Char(','));
}

// Rows padded to each column's widest cell, columns two spaces apart.
QString Columns(const std::vector<QStringList>& rows) {
  std::vector<qsizetype> widths;
  for (const QStringList& row : rows) {
    widths.resize(std::max(widths.size(), std::size_t(row.size())), 0);
    for (qsizetype i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row.at(i).size());
  }
  QString text;
  for (const QStringList& row : rows) {
    QString line;
    for (qsizetype i = 0; i < row.size(); ++i)
      line += i + 1 == row.size() ? row.at(i) : row.at(i).leftJustified(widths[i]) + QStringLiteral("  ");
    text += line + QLatin1Char('\n');
  }
  return text;
}

// A till's value as a terminal can show it: a bidirectional, zero-width or
// control character as its code, so that it cannot turn the line around.
QString Cell(const QString& value) { return value.isEmpty() ? QStringLiteral("-") : ShowHiddenCharacters(value); }

}  // namespace

QString PrintersTable(const std::vector<PrinterSummary>& printers) {
  std::vector<QStringList> rows = {{QStringLiteral("IBFM"), QStringLiteral("FIRST SEEN"), QStringLiteral("LAST SEEN"),
                                    QStringLiteral("RECORDS"), QStringLiteral("PIB"), QStringLiteral("FIRMWARE"),
                                    QStringLiteral("FREE Z"), QStringLiteral("ARTICLES"), QStringLiteral("CLOCK MIN"),
                                    QStringLiteral("FINDINGS")}};
  for (const PrinterSummary& printer : printers)
    rows.push_back({Cell(printer.values[kIbfm]), FormatDay(printer.firstSeenMs), FormatDay(printer.lastSeenMs),
                    QString::number(printer.recordCount), Cell(printer.values[kPib]), Cell(printer.values[kFw]),
                    NumberOrDash(printer.findings.freeDailyReports), NumberOrDash(printer.findings.articles),
                    NumberOrDash(printer.findings.clockMinutes), FindingNames(printer.findings)});
  return Columns(rows);
}

QString RecordsTable(const std::vector<DiagRecord>& records) {
  std::vector<QStringList> rows = {{QStringLiteral("TESTED"), QStringLiteral("RECEIVED"), QStringLiteral("VERSION"),
                                    QStringLiteral("FIRMWARE"), QStringLiteral("FREE Z"), QStringLiteral("ARTICLES"),
                                    QStringLiteral("CLOCK"), QStringLiteral("PORT"), QStringLiteral("FINDINGS")}};
  for (const DiagRecord& record : records)
    rows.push_back({FormatRfc3339(record.shownAtMs()), FormatRfc3339(record.receivedAtMs), Cell(record.toolVersion),
                    Cell(record.values[kFw]), Cell(record.values[kBpdi]), Cell(record.values[kPlu]),
                    Cell(record.values[kDiff]), Cell(record.values[kCp]), FindingNames(JudgeValues(record.values))});
  return Columns(rows);
}

}  // namespace pralix::desk
