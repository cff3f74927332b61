/*
 * Reads a record's values into the numbers and flags the fleet sorts and filters by, and judges
 * the serial and the receipt header text.
 */
#include "records/printer_findings.h"

#include "diagdata/diagdata_fields.h"
#include "diagdata/value_judgement.h"

namespace pralix::desk {

PrinterFindings JudgeValues(const DiagValues& values) {
  PrinterFindings findings;
  findings.freeDailyReports = WholeInteger(values[kBpdi]);
  findings.articles = WholeInteger(values[kPlu]);
  findings.clockMinutes = ClockDifferenceMinutes(values[kDiff]);
  findings.freeDailyReportsLow = FreeDailyReportsImplausible(values[kBpdi]);
  findings.articlesHigh = ArticleCountImplausible(values[kPlu]);
  findings.serialUnknown = SerialMarkedUnknown(values[kIbfm]);
  findings.clockOff = ClockDifferenceImplausible(values[kDiff]);
  findings.firmwareUnknown = FirmwareUnknown(values[kFw]);
  return findings;
}

// An empty IBFM also counts as not read, since the loop never runs.
bool SerialNotRead(const QString& ibfm) {
  for (const QChar c : ibfm)
    if (c != u' ') return false;
  return true;
}

QStringList HeaderLines(const QString& h6l) {
  QString lines = h6l;
  const QString marker = QString::fromLatin1(kDiagDataEndMarker);
  // The marker is taken off only at the very end; elsewhere it stays part of the text.
  if (lines.endsWith(marker)) lines.chop(marker.size());
  // Without this, an empty header would split into one empty line.
  if (lines.isEmpty()) return {};
  QStringList split = lines.split(QStringLiteral("\r\n"));
  // "A\r\nB\r\n" gives A and B; without the final CR LF the last piece is kept.
  if (lines.endsWith(QStringLiteral("\r\n"))) split.removeLast();
  return split;
}

}  // namespace pralix::desk
