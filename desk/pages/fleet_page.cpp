/*
 * Builds the fleet list page's HTML from a FleetView that the handler has already filled.
 * FleetPageMain writes, in order, the count links, an alert when a number could not be read, the
 * filter form, the rows line with its CSV link, the table and the pager. Every link goes through
 * FleetLink from a filter, either a fresh one that names one thing or a copy of the current one
 * with one field changed. Text goes through Html or Bilingual before it is placed. The dealer
 * choice, the dealer links and the unassigned count are written only for a scope that sees every
 * printer.
 */
#include "pages/fleet_page.h"

#include <QStringList>

#include "diagdata/value_judgement.h"
#include "pages/html_text.h"
#include "pages/page_frame.h"
#include "records/printer_findings.h"

namespace pralix::desk {
namespace {

// One header column: the field it sorts by and its label in both languages.
struct ColumnInfo {
  FleetColumn column;
  const char* serbian;  // UTF-8
  const char* english;
  bool number;
};

// The header's order. PrinterRow writes its cells in this same order (ibfm, pib, fw, jx, bpdi and
// so on to records), then the dealer's cell, which has no entry here and cannot be sorted.
constexpr ColumnInfo kColumns[] = {
    {FleetColumn::Ibfm, "Serijski broj (IBFM)", "Serial (IBFM)", false},
    {FleetColumn::Pib, "PIB", "PIB", false},
    {FleetColumn::Firmware, "Firmver", "Firmware", false},
    {FleetColumn::Jx, "Windows i fiskalna veza", "Windows and fiscal link", false},
    {FleetColumn::FreeZ, "Slobodnih Z", "Free Z", true},
    {FleetColumn::FreeZ45On, "45 Z oko", "45 Z around", false},
    {FleetColumn::RunsOutOn, "Puni se oko", "Runs out around", false},
    {FleetColumn::Articles, "Artikala", "Articles", true},
    {FleetColumn::TaxGroups, "Poreske grupe", "Tax groups", false},
    {FleetColumn::ClockDifference, "Razlika vremena", "Clock difference", false},
    {FleetColumn::Port, "Port", "Port", false},
    {FleetColumn::LastTest, "Poslednji test", "Last test", false},
    {FleetColumn::Records, "Zapisa", "Records", true},
};

struct FindingInfo {
  Finding finding;
  const char* serbian;  // after the count: "17 sa manje od 45 slobodnih Z"
  const char* english;
  const char* optionSerbian;  // in the filter's list
  const char* optionEnglish;
};

// Each finding gets one count link and one filter option, both in this order.
constexpr FindingInfo kFindings[] = {
    {Finding::FreeZLow, "sa manje od 45 slobodnih Z", "with fewer than 45 free Z", "Manje od 45 slobodnih Z",
     "Fewer than 45 free Z"},
    {Finding::ArticlesHigh, "sa više od 3000 artikala", "with more than 3000 articles", "Više od 3000 artikala",
     "More than 3000 articles"},
    {Finding::SerialUnknown, "sa nepoznatim serijskim brojem", "with an unknown serial", "Nepoznat serijski broj",
     "Unknown serial"},
    {Finding::ClockOff, "sa satom koji odstupa više od 30 minuta", "clocks off by more than 30 minutes",
     "Sat odstupa više od 30 minuta", "Clock off by more than 30 minutes"},
    {Finding::FirmwareUnknown, "sa nepoznatim firmverom", "with unknown firmware", "Nepoznat firmver", "Unknown firmware"},
};

constexpr char kSerialNotReadSerbian[] = "Serijski broj nije pročitan";
constexpr char kSerialNotReadEnglish[] = "Serial not read";

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// When both halves are the same text, as with PIB and Port, the label is written once instead of
// "PIB / PIB".
QString Label(const char* serbian, const char* english) {
  return qstrcmp(serbian, english) == 0 ? Html(U(serbian)) : Bilingual(U(serbian), U(english));
}

// Serbian counts agree with the number: 1, 21, 31 štampač; otherwise štampača.
QString PrinterWord(qint64 n) {
  // 11 and 111 end in 1 but take the plural, because n % 100 is 11. 0 also takes the plural, since
  // 0 % 10 is 0. The English word is singular only for exactly 1.
  const bool one = n % 10 == 1 && n % 100 != 11;
  return Bilingual(one ? QStringLiteral("štampač") : QStringLiteral("štampača"),
                   n == 1 ? QStringLiteral("printer") : QStringLiteral("printers"));
}

QString CountLink(const QString& id, qint64 count, const FleetFilter& filter, const QString& text) {
  // data-count holds the plain number, while the visible text is grouped by GroupedNumber.
  return QStringLiteral("<a id=\"%1\" data-count=\"%2\" href=\"%3\">%4 %5</a>")
      .arg(id, QString::number(count), Html(FleetLink(filter)), GroupedNumber(count), text);
}

QString Counts(const FleetView& view) {
  QStringList links;
  // The total and each finding link from a fresh filter, so following one drops the current
  // search, sort and page.
  links += CountLink(QStringLiteral("count-printers"), view.counts.printers, FleetFilter(), PrinterWord(view.counts.printers));
  for (const FindingInfo& info : kFindings) {
    FleetFilter filter;
    filter.finding = info.finding;
    links += CountLink(QStringLiteral("count-") + QString::fromLatin1(FindingName(info.finding)), view.counts.of(info.finding),
                       filter, Bilingual(U(info.serbian), U(info.english)));
  }
  FleetFilter notSeen;
  notSeen.notSeenDays = view.notSeenDays;
  // The not-seen and runs-out links carry the day counts the handler chose, which are the
  // request's own or the defaults. Only the English runs-out text changes with the count.
  links += CountLink(QStringLiteral("count-not_seen"), view.counts.notSeen, notSeen,
                     Bilingual(QStringLiteral("bez testa više od %1 dana").arg(view.notSeenDays),
                               QStringLiteral("not seen for %1 days").arg(view.notSeenDays)));
  FleetFilter runningOut;
  runningOut.runsOutWithinDays = view.runsOutDays;
  links += CountLink(QStringLiteral("count-runs_out"), view.runningOut, runningOut,
                     Bilingual(QStringLiteral("se puni za %1 dana").arg(view.runsOutDays),
                               (view.runningOut == 1 ? QStringLiteral("runs out within %1 days")
                                                     : QStringLiteral("run out within %1 days"))
                                   .arg(view.runsOutDays)));
  // A dealer's people see their dealer's printers only: none of theirs is unassigned.
  if (view.scope.seesEveryPrinter()) {
    FleetFilter unassigned;
    unassigned.dealer = QString::fromLatin1(kNoDealer);
    links += CountLink(QStringLiteral("count-unassigned"), view.counts.unassigned, unassigned,
                       Bilingual(QStringLiteral("bez servisera"), QStringLiteral("not assigned to a dealer")));
  }
  return QStringLiteral("<p id=\"counts\" class=\"counts\">") + links.join(QStringLiteral(" · ")) + QStringLiteral("</p>\n");
}

// The maker's staff choose every printer, those assigned to no dealer, or
// the dealer the filter names (a dealer's link in the table leads there).
QString DealerChoice(const FleetFilter& filter) {
  // With no dealer in the filter, value_or gives an empty QString, which equals the first option's
  // value, so "all" is selected.
  const auto option = [&](const QString& value, const QString& text) {
    const bool selected = filter.dealer.value_or(QString()) == value;
    return QStringLiteral("<option value=\"%1\"%2>%3</option>")
        .arg(Html(value), selected ? QStringLiteral(" selected") : QString(), Html(text));
  };
  QString options = option(QString(), QStringLiteral("svi / all")) +
                    option(QString::fromLatin1(kNoDealer), QStringLiteral("bez servisera / not assigned to a dealer"));
  // Only the dealer the filter names gets its own option, so resubmitting the form keeps it. No
  // other dealers are listed.
  if (filter.dealer && *filter.dealer != QLatin1String(kNoDealer)) options += option(*filter.dealer, *filter.dealer);
  return QStringLiteral("<label for=\"dealer\">%1<select id=\"dealer\" name=\"dealer\">%2</select></label>\n")
      .arg(Bilingual(QStringLiteral("Serviser"), QStringLiteral("Dealer")), options);
}

// Current values are written back into the inputs so the form shows the filter in force. The
// search box and the finding select are escaped or drawn from fixed tables.
QString FilterForm(const FleetFilter& filter, const AccessScope& scope) {
  QString options = QStringLiteral("<option value=\"\">sve / all</option>");
  for (const FindingInfo& info : kFindings)
    options += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                   .arg(QString::fromLatin1(FindingName(info.finding)),
                        filter.finding == info.finding ? QStringLiteral(" selected") : QString(),
                        Html(U(info.optionSerbian) + QStringLiteral(" / ") + U(info.optionEnglish)));
  QString html = QStringLiteral("<form id=\"filter\" class=\"filter\" method=\"get\" action=\"/\">\n");
  html += QStringLiteral("<label for=\"q\">%1<input id=\"q\" name=\"q\" type=\"search\" maxlength=\"%2\" value=\"%3\"></label>\n")
              .arg(Bilingual(QStringLiteral("Serijski broj ili PIB"), QStringLiteral("Serial or PIB")),
                   QString::number(kMaxSearchLength), Html(filter.search));
  html += QStringLiteral("<label for=\"finding\">%1<select id=\"finding\" name=\"finding\">%2</select></label>\n")
              .arg(Bilingual(QStringLiteral("Nalaz"), QStringLiteral("Finding")), options);
  html += QStringLiteral("<label for=\"not_seen_days\">%1<input id=\"not_seen_days\" name=\"not_seen_days\" type=\"number\""
                         " min=\"0\" max=\"%2\" value=\"%3\"></label>\n")
              .arg(Bilingual(QStringLiteral("Bez testa više od N dana"), QStringLiteral("Not seen for more than N days")),
                   QString::number(kMaxNotSeenDays),
                   filter.notSeenDays ? QString::number(*filter.notSeenDays) : QString());
  html += QStringLiteral("<label for=\"runs_out_within_days\">%1<input id=\"runs_out_within_days\""
                         " name=\"runs_out_within_days\" type=\"number\" min=\"%2\" max=\"%3\" value=\"%4\"></label>\n")
              .arg(Bilingual(QStringLiteral("Puni se za N dana"), QStringLiteral("Runs out within N days")),
                   QString::number(kMinRunsOutWithinDays), QString::number(kMaxRunsOutWithinDays),
                   filter.runsOutWithinDays ? QString::number(*filter.runsOutWithinDays) : QString());
  if (scope.seesEveryPrinter()) html += DealerChoice(filter);
  // Sort and order ride along as hidden fields, so Show keeps the table's sort. Ibfm and ascending
  // are left out of the form. No page field is written, so a submitted filter carries no page.
  if (filter.sort != FleetColumn::Ibfm)
    html += QStringLiteral("<input type=\"hidden\" name=\"sort\" value=\"%1\">\n").arg(QString::fromLatin1(ColumnName(filter.sort)));
  if (filter.descending) html += QStringLiteral("<input type=\"hidden\" name=\"order\" value=\"desc\">\n");
  html += QStringLiteral("<button type=\"submit\" id=\"apply\">%1</button> <a id=\"clear\" href=\"/\">%2</a>\n</form>\n")
              .arg(Bilingual(QStringLiteral("Prikaži"), QStringLiteral("Show")),
                   Bilingual(QStringLiteral("Poništi"), QStringLiteral("Clear")));
  return html;
}

// The dealer's code: for the maker's staff a link to that dealer's printers.
QString DealerCell(const QString& dealer, const AccessScope& scope) {
  // An empty dealer, meaning an unassigned printer, and any scope that does not see every printer
  // get plain text with no link.
  if (dealer.isEmpty() || !scope.seesEveryPrinter())
    return QStringLiteral("<td class=\"col-dealer\">%1</td>").arg(Html(dealer));
  FleetFilter ofDealer;
  ofDealer.dealer = dealer;
  return QStringLiteral("<td class=\"col-dealer\"><a href=\"%1\">%2</a></td>").arg(Html(FleetLink(ofDealer)), Html(dealer));
}

// Each header link starts again at page 1 and sorts by its own column. On the column now sorted it
// flips the direction, and on any other column it sorts ascending. Sorted by pib ascending, the
// PIB link gives pib descending and the Firmware link gives firmware ascending.
QString HeaderRow(const FleetFilter& filter) {
  QString html = QStringLiteral("<thead><tr>");
  for (const ColumnInfo& info : kColumns) {
    FleetFilter sorted = filter;
    sorted.page = 1;
    const bool current = filter.sort == info.column;
    sorted.sort = info.column;
    sorted.descending = current && !filter.descending;
    const QString ariaSort = current ? QStringLiteral(" aria-sort=\"%1\"").arg(filter.descending ? QStringLiteral("descending")
                                                                                              : QStringLiteral("ascending"))
                                     : QString();
    const QString arrow = current ? (filter.descending ? QStringLiteral(" ▼") : QStringLiteral(" ▲")) : QString();
    html += QStringLiteral("<th scope=\"col\" class=\"col-%1\"%2><a href=\"%3\">%4%5</a></th>")
                .arg(QString::fromLatin1(ColumnName(info.column)), ariaSort, Html(FleetLink(sorted)),
                     Label(info.serbian, info.english), arrow);
  }
  html += QStringLiteral("<th scope=\"col\" class=\"col-dealer\">%1</th>")
              .arg(Bilingual(QStringLiteral("Serviser"), QStringLiteral("Dealer")));
  return html + QStringLiteral("</tr></thead>\n");
}

// A value the shared judgement finds implausible: red, and "!" in front so
// that it shows on paper and to a screen reader too.
QString Cell(const QString& value, bool red, bool number, const char* column) {
  // Every cell has class col-<column>. Numeric cells add number to align right, and flagged ones
  // add red and the "!" mark.
  QStringList classes = {QStringLiteral("col-") + QLatin1String(column)};
  if (number) classes += QStringLiteral("number");
  if (red) classes += QStringLiteral("red");
  return QStringLiteral("<td class=\"%1\">%2%3</td>")
      .arg(classes.join(QLatin1Char(' ')), red ? QStringLiteral("<span class=\"mark\">!</span> ") : QString(), Html(value));
}

QString PrinterRow(const PrinterSummary& printer, const AccessScope& scope) {
  const DiagValues& v = printer.values;
  const PrinterFindings& f = printer.findings;
  // The serial is the row's header cell and links to the printer's page. It gets the same red and
  // "!" as Cell when the serial is unknown, and SerialHtml shows a note when it was not read.
  QString html = QStringLiteral("<tr><th scope=\"row\" class=\"col-ibfm%1\">%2<a href=\"%3\">%4</a></th>")
                     .arg(f.serialUnknown ? QStringLiteral(" red") : QString(),
                          f.serialUnknown ? QStringLiteral("<span class=\"mark\">!</span> ") : QString(),
                          Html(PrinterLink(v[kIbfm])), SerialHtml(v[kIbfm]));
  html += Cell(v[kPib], false, false, "pib");
  html += Cell(v[kFw], f.firmwareUnknown, false, "fw");
  html += Cell(v[kJx], false, false, "jx");
  html += Cell(v[kBpdi], f.freeDailyReportsLow, true, "bpdi");
  // A forecast that has no date shows as "—".
  html += Cell(printer.forecast.freeZ45On.value_or(QStringLiteral("—")), false, false, "free_z_45_on");
  html += Cell(printer.forecast.runsOutOn.value_or(QStringLiteral("—")), false, false, "runs_out_on");
  html += Cell(v[kPlu], f.articlesHigh, true, "plu");
  html += Cell(v[kTg], false, false, "tg");
  html += Cell(v[kDiff], f.clockOff, false, "diff");
  html += Cell(v[kCp], false, false, "cp");
  html += Cell(DayText(printer.lastSeenMs), false, false, "last_seen");
  html += Cell(GroupedNumber(printer.recordCount), false, true, "records");
  html += DealerCell(printer.dealer, scope);
  return html + QStringLiteral("</tr>\n");
}

// Rounds up with at least one page, as the handler does when bounding the page: 0 matching rows
// still make page 1 of 1.
qint64 PageCount(qint64 matching) { return qMax<qint64>(1, (matching + kFleetPageSize - 1) / kFleetPageSize); }

QString Pager(const FleetView& view) {
  const qint64 pages = PageCount(view.matching);
  QString html = QStringLiteral("<nav class=\"pager\" aria-label=\"strane / pages\">");
  FleetFilter other = view.filter;
  // "Previous" appears only after page 1, and "Next" only before the last page. Both keep the rest
  // of the current filter.
  if (view.filter.page > 1) {
    other.page = view.filter.page - 1;
    html += QStringLiteral("<a id=\"prev\" rel=\"prev\" href=\"%1\">← %2</a>")
                .arg(Html(FleetLink(other)), Bilingual(QStringLiteral("Prethodna"), QStringLiteral("Previous")));
  }
  html += QStringLiteral("<span>%1 %2 / %3</span>")
              .arg(Bilingual(QStringLiteral("Strana"), QStringLiteral("Page")), GroupedNumber(view.filter.page),
                   GroupedNumber(pages));
  if (view.filter.page < pages) {
    other.page = view.filter.page + 1;
    html += QStringLiteral("<a id=\"next\" rel=\"next\" href=\"%1\">%2 →</a>")
                .arg(Html(FleetLink(other)), Bilingual(QStringLiteral("Sledeća"), QStringLiteral("Next")));
  }
  return html + QStringLiteral("</nav>\n");
}

QString RowsLine(const FleetView& view) {
  // first is 1-based. On page 2 with 7 rows on it, first is kFleetPageSize + 1 and last is
  // kFleetPageSize + 7. An empty page shows "0" and writes 0 for both data attributes.
  const qint64 first = qint64(view.filter.page - 1) * kFleetPageSize + 1;
  const qint64 last = first + qint64(view.printers.size()) - 1;
  const QString range = view.printers.empty() ? QStringLiteral("0")
                                              : GroupedNumber(first) + QStringLiteral("–") + GroupedNumber(last);
  FleetFilter csv = view.filter;
  // The CSV link is built with page 1 whatever page is shown, so it is the same on every page of
  // one filter.
  csv.page = 1;
  const QByteArray query = FleetQuery(csv);
  const QString csvLink = QStringLiteral("/printers.csv") + (query.isEmpty() ? QString() : QLatin1Char('?') + QString::fromLatin1(query));
  return QStringLiteral("<p class=\"rows\"><span id=\"rows\" data-first=\"%1\" data-last=\"%2\" data-total=\"%3\">%4 %5 %6 %7</span>"
                        " · <a id=\"csv\" href=\"%8\">CSV</a></p>\n")
      .arg(QString::number(view.printers.empty() ? 0 : first), QString::number(view.printers.empty() ? 0 : last),
           QString::number(view.matching), Bilingual(QStringLiteral("Redovi"), QStringLiteral("Rows")), range,
           Bilingual(QStringLiteral("od"), QStringLiteral("of")), GroupedNumber(view.matching), Html(csvLink));
}

}  // namespace

QString FleetLink(const FleetFilter& filter) {
  const QByteArray query = FleetQuery(filter);
  // A filter that makes an empty query links to the bare "/".
  return query.isEmpty() ? QStringLiteral("/") : QStringLiteral("/?") + QString::fromLatin1(query);
}

// The serial goes through UrlPart before it is joined to the path.
QString PrinterLink(const QString& ibfm) { return QStringLiteral("/printers/") + UrlPart(ibfm); }

QString SerialHtml(const QString& ibfm) {
  // A serial that SerialNotRead flags shows as an italic note in both languages. Any other serial
  // is escaped.
  if (!SerialNotRead(ibfm)) return Html(ibfm);
  return QStringLiteral("<span class=\"serial-not-read\">%1</span>")
      .arg(Bilingual(QString::fromUtf8(kSerialNotReadSerbian), QString::fromUtf8(kSerialNotReadEnglish)));
}

QString SerialText(const QString& ibfm) {
  // The plain-text twin of SerialHtml, with no markup and no escaping, for places such as the page
  // title.
  if (!SerialNotRead(ibfm)) return ibfm;
  return QString::fromUtf8(kSerialNotReadSerbian) + QStringLiteral(" / ") + QString::fromUtf8(kSerialNotReadEnglish);
}

QString FleetPageMain(const FleetView& view) {
  QString html = QStringLiteral("<h1>%1</h1>\n").arg(Bilingual(QStringLiteral("Štampači"), QStringLiteral("Printers")));
  html += Counts(view);
  if (view.runsOutWithinUnreadable)
    html += QStringLiteral("<p id=\"problem\" class=\"error\" role=\"alert\">%1</p>\n")
                .arg(Bilingual(QString::fromUtf8(kRunsOutWithinUnreadableSerbian),
                               QString::fromUtf8(kRunsOutWithinUnreadableEnglish)));
  html += FilterForm(view.filter, view.scope) + RowsLine(view);
  html += QStringLiteral("<table id=\"fleet\" class=\"fleet\">\n") + HeaderRow(view.filter) + QStringLiteral("<tbody>\n");
  for (const PrinterSummary& printer : view.printers) html += PrinterRow(printer, view.scope);
  // The empty row spans every sortable column plus the dealer's: 13 + 1 = 14.
  if (view.printers.empty())
    html += QStringLiteral("<tr><td colspan=\"%1\" class=\"none\">%2</td></tr>\n")
                .arg(QString::number(std::size(kColumns) + 1),  // and the dealer's
                     Bilingual(QStringLiteral("Nijedan štampač ne odgovara"), QStringLiteral("No printer matches")));
  html += QStringLiteral("</tbody>\n</table>\n") + Pager(view);
  // The legend explains the red "!" marking and says every date is in UTC.
  html += QStringLiteral("<p class=\"legend\"><span class=\"red\"><span class=\"mark\">!</span> %1</span>. %2</p>\n")
              .arg(Bilingual(QStringLiteral("neuobičajena vrednost, kao crveno polje u alatu"),
                             QStringLiteral("implausible value, as the tool marks it red")),
                   Bilingual(QStringLiteral("Datumi po UTC"), QStringLiteral("Dates in UTC")));
  return html;
}

}  // namespace pralix::desk
