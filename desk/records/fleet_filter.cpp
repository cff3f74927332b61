/*
 * Translates between the fleet page's query string and a FleetFilter. ParseFleetFilter reads each
 * parameter and silently drops any value it does not accept. FleetQuery writes a filter back and
 * leaves out every default. QueryValue is the shared form decoder, which the pages also use for
 * POST bodies.
 */
#include "records/fleet_filter.h"

#include <QList>
#include <QUrl>

#include "records/access_scope.h"

namespace pralix::desk {
namespace {

// Only plain digits pass, so "-1", "+5", " 5" and an empty text give nothing. toInt also fails on
// a number too large for int. The range low..high is inclusive.
std::optional<int> NumberIn(const std::optional<QString>& text, int low, int high) {
  if (!text) return std::nullopt;
  for (const QChar c : *text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  bool ok = false;
  const int number = text->toInt(&ok);
  if (!ok || number < low || number > high) return std::nullopt;
  return number;
}

// Control characters cannot be typed into a search box, and PostgreSQL
// refuses a NUL in a text: they are dropped.
QString SearchText(const QString& typed) {
  // Drops every character below U+0020 and U+007F, trims, then cuts to kMaxSearchLength. Example:
  // "\tabc " becomes "abc".
  QString text;
  for (const QChar c : typed)
    if (c.unicode() >= 0x20 && c.unicode() != 0x7f) text += c;
  return text.trimmed().left(kMaxSearchLength);
}

QByteArray Encoded(const QString& value) { return QUrl::toPercentEncoding(value); }

}  // namespace

QByteArray FindingName(Finding finding) {
  switch (finding) {
    case Finding::FreeZLow: return "free_z_low";
    case Finding::ArticlesHigh: return "articles_high";
    case Finding::SerialUnknown: return "serial_unknown";
    case Finding::ClockOff: return "clock_off";
    case Finding::FirmwareUnknown: return "firmware_unknown";
  }
  return {};
}

QByteArray ColumnName(FleetColumn column) {
  switch (column) {
    case FleetColumn::Ibfm: return "ibfm";
    case FleetColumn::Pib: return "pib";
    case FleetColumn::Firmware: return "fw";
    case FleetColumn::Jx: return "jx";
    case FleetColumn::FreeZ: return "bpdi";
    case FleetColumn::Articles: return "plu";
    case FleetColumn::TaxGroups: return "tg";
    case FleetColumn::ClockDifference: return "diff";
    case FleetColumn::Port: return "cp";
    case FleetColumn::LastTest: return "last_seen";
    case FleetColumn::Records: return "records";
    case FleetColumn::FreeZ45On: return "free_z_45_on";
    case FleetColumn::RunsOutOn: return "runs_out_on";
  }
  return {};
}

std::optional<QString> QueryValue(const QByteArray& query, const QByteArray& name) {
  for (const QByteArray& pair : query.split('&')) {
    const qsizetype equals = pair.indexOf('=');
    const QByteArray key = equals < 0 ? pair : pair.left(equals);
    // Keys and values are decoded with '+' read as a space and with percent escapes. The first
    // pair whose key matches wins, and a key with no '=' gives an empty value rather than none.
    // Example: "q=red+paper&q=x" with name q gives "red paper".
    if (QByteArray::fromPercentEncoding(QByteArray(key).replace('+', ' ')) != name) continue;
    const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(value).replace('+', ' ')));
  }
  return std::nullopt;
}

bool RunsOutWithinUnreadable(const QByteArray& query) {
  const std::optional<QString> days = QueryValue(query, "runs_out_within_days");
  // True only when the parameter is present, not empty, and not a number within the allowed range.
  // An empty value therefore counts as no filter.
  return days && !days->isEmpty() && !NumberIn(days, kMinRunsOutWithinDays, kMaxRunsOutWithinDays);
}

FleetFilter ParseFleetFilter(const QByteArray& query) {
  FleetFilter filter;
  filter.search = SearchText(QueryValue(query, "q").value_or(QString()));
  if (const std::optional<QString> finding = QueryValue(query, "finding"))
    for (const Finding f : kAllFindings)
      if (*finding == QLatin1String(FindingName(f))) filter.finding = f;
  filter.notSeenDays = NumberIn(QueryValue(query, "not_seen_days"), 0, kMaxNotSeenDays);
  filter.runsOutWithinDays =
      NumberIn(QueryValue(query, "runs_out_within_days"), kMinRunsOutWithinDays, kMaxRunsOutWithinDays);
  if (const std::optional<QString> dealer = QueryValue(query, "dealer"))
    if (*dealer == QLatin1String(kNoDealer) || IsDealerCode(*dealer)) filter.dealer = *dealer;
  if (const std::optional<QString> sort = QueryValue(query, "sort"))
    for (const FleetColumn column : kAllFleetColumns)
      if (*sort == QLatin1String(ColumnName(column))) filter.sort = column;
  filter.descending = QueryValue(query, "order") == QStringLiteral("desc");
  // A missing, malformed or out-of-range page falls back to 1.
  filter.page = NumberIn(QueryValue(query, "page"), 1, kMaxPage).value_or(1);
  return filter;
}

// The parts are written in a fixed order, and the defaults are left out: empty search, no finding,
// Ibfm sort, ascending, page 1. Parsing the result therefore gives back the filter it came from.
QByteArray FleetQuery(const FleetFilter& filter) {
  QList<QByteArray> parts;
  if (!filter.search.isEmpty()) parts += "q=" + Encoded(filter.search);
  if (filter.finding) parts += "finding=" + FindingName(*filter.finding);
  if (filter.notSeenDays) parts += "not_seen_days=" + QByteArray::number(*filter.notSeenDays);
  if (filter.runsOutWithinDays) parts += "runs_out_within_days=" + QByteArray::number(*filter.runsOutWithinDays);
  if (filter.dealer) parts += "dealer=" + Encoded(*filter.dealer);
  if (filter.sort != FleetColumn::Ibfm) parts += "sort=" + ColumnName(filter.sort);
  if (filter.descending) parts += "order=desc";
  if (filter.page != 1) parts += "page=" + QByteArray::number(filter.page);
  return parts.join('&');
}

}  // namespace pralix::desk
