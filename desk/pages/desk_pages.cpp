/*
 * Holds the fleet list, the printer pages and the stylesheet handlers, and registers them. The
 * fleet and printer handlers share one FleetQueries opened at registration. Each request reads
 * that handler's clock once, queries within the viewer's scope, and turns a StoreFailure into the
 * same 503 page. Page numbers are bounded twice: a parameter out of range becomes 1, and a page
 * past the end becomes the last one, worked out from a count read before the rows.
 */
#include "pages/desk_pages.h"

#include <algorithm>

#include "pages/desk_stylesheet.h"
#include "pages/fleet_page.h"
#include "pages/page_frame.h"
#include "pages/printer_page.h"
#include "http/printer_path.h"
#include "store/open_fleet_queries.h"

namespace pralix::desk {
namespace {

HttpAnswer DatabaseFailed(const Viewer& viewer) {
  return MessagePage(503, viewer, QStringLiteral("Baza podataka se ne odaziva; pokušajte ponovo"),
                     QStringLiteral("The database failed; try again"));
}

HttpAnswer UnknownPrinter(const Viewer& viewer) {
  return MessagePage(404, viewer, QStringLiteral("Nepoznat štampač"), QStringLiteral("Unknown printer"));
}

// A missing, unreadable, zero, negative or over-kMaxPage page parameter gives 1. So "?page=abc"
// gives 1, and "?page=3" gives 3 when kMaxPage is at least 3.
int PageParameter(const QByteArray& query) {
  const std::optional<QString> text = QueryValue(query, "page");
  bool ok = false;
  const int page = text ? text->toInt(&ok) : 1;
  return ok && page >= 1 && page <= kMaxPage ? page : 1;
}

// Rounds up, with at least one page so an empty list still has page 1. With a page size of 50, 0
// rows give 1 page, 100 give 2 and 101 give 3.
qint64 PagesFor(qint64 rows, int pageSize) { return std::max<qint64>(1, (rows + pageSize - 1) / pageSize); }

}  // namespace

FleetPageHandler::FleetPageHandler(std::shared_ptr<FleetQueries> queries, PageClock now)
    : queries_(std::move(queries)), now_(std::move(now)) {}

HttpAnswer FleetPageHandler::handle(const HttpRequest& request, const Viewer& viewer) {
  FleetView view;
  view.scope = viewer.scope;
  view.filter = ParseFleetFilter(request.query);
  view.notSeenDays = view.filter.notSeenDays.value_or(kDefaultNotSeenDays);
  view.runsOutDays = view.filter.runsOutWithinDays.value_or(kDefaultRunsOutDays);
  view.runsOutWithinUnreadable = RunsOutWithinUnreadable(request.query);
  // One clock reading serves every query below, so the counts, the matching count and the rows
  // agree on "now".
  const qint64 now = now_();
  try {
    view.counts = queries_->counts(viewer.scope, NotSeenBeforeMs(now, view.notSeenDays));
    view.runningOut = queries_->countRunningOutBy(viewer.scope, RunsOutByDay(now, view.runsOutDays));
    // The matching count must be read before the rows, because it bounds the page that the row
    // query uses.
    view.matching = queries_->countMatching(viewer.scope, view.filter, now);
    // A page past the end (an old link, a shrunk filter) shows the last one.
    view.filter.page = int(std::min<qint64>(view.filter.page, PagesFor(view.matching, kFleetPageSize)));
    // The offset skips the earlier pages: page 3 starts after 2 × kFleetPageSize rows. The
    // widening to qint64 happens before the multiplication.
    view.printers = queries_->printers(viewer.scope, view.filter, now, qint64(view.filter.page - 1) * kFleetPageSize, kFleetPageSize);
  } catch (const StoreFailure&) {
    return DatabaseFailed(viewer);
  }
  // The page still shows, unfiltered by the number it could not read, with the message above.
  return HtmlPage(view.runsOutWithinUnreadable ? 400 : 200, QString::fromUtf8(kFleetTitle), viewer, FleetPageMain(view));
}

PrinterPagesHandler::PrinterPagesHandler(std::shared_ptr<FleetQueries> queries, PageClock now)
    : queries_(std::move(queries)), now_(std::move(now)) {}

HttpAnswer PrinterPagesHandler::handle(const HttpRequest& request, const Viewer& viewer) {
  // The parsed path chooses between one raw record and the printer page. A path it cannot read is
  // 404 before any query is made.
  const std::optional<PrinterPath> path = ParsePrinterPath(request);
  if (!path) return MessagePage(404, viewer, QStringLiteral("Nema takve strane"), QStringLiteral("No such page"));
  try {
    // Both branches may throw StoreFailure, and either way the answer is the shared 503 page.
    return path->rawRecordId ? rawRecord(path->ibfm, *path->rawRecordId, viewer)
                             : printerPage(path->ibfm, request.query, viewer);
  } catch (const StoreFailure&) {
    return DatabaseFailed(viewer);
  }
}

HttpAnswer PrinterPagesHandler::printerPage(const QString& ibfm, const QByteArray& query, const Viewer& viewer) {
  PrinterView view;
  // Another dealer's printer, or one assigned to nobody, is not in a
  // dealer's scope: it reads as unknown, and the answer is the same.
  std::optional<PrinterSummary> printer = queries_->printer(viewer.scope, ibfm);
  if (!printer) return UnknownPrinter(viewer);
  view.printer = std::move(*printer);
  view.nowMs = now_();
  // PageParameter's own bounds come first, then the page is cut to the last page of the printer's
  // records.
  view.tablePage = int(std::min<qint64>(PageParameter(query), PagesFor(view.printer.recordCount, kRecordPageSize)));
  // The chart's read of the newest records may already hold the table's rows, which saves a second
  // query.
  view.chartRecords = queries_->recentRecords(viewer.scope, ibfm, 0, kChartRecords);
  // The table's rows and the one before them; the chart's read has them
  // already unless the page reaches further back.
  const qint64 offset = qint64(view.tablePage - 1) * kRecordPageSize;
  // Slices the chart's read when it covers offset through offset + kRecordPageSize + 1, or when it
  // came back short of kChartRecords and so holds every record. Both bounds are clamped to the
  // read's size, so an offset past its end gives an empty slice. Otherwise a second read starts at
  // the offset.
  if (offset + kRecordPageSize + 1 <= qint64(view.chartRecords.size()) || qint64(view.chartRecords.size()) < kChartRecords)
    view.tableRecords.assign(view.chartRecords.begin() + std::min<qint64>(offset, qint64(view.chartRecords.size())),
                             view.chartRecords.begin() +
                                 std::min<qint64>(offset + kRecordPageSize + 1, qint64(view.chartRecords.size())));
  else
    view.tableRecords = queries_->recentRecords(viewer.scope, ibfm, offset, kRecordPageSize + 1);
  // The title uses SerialText, the plain-text form, since SerialHtml's markup does not belong in a
  // title.
  return HtmlPage(200, SerialText(view.printer.values[kIbfm]) + QStringLiteral(" · Štampač / Printer"), viewer,
                  PrinterPageMain(view));
}

HttpAnswer PrinterPagesHandler::rawRecord(const QString& ibfm, qint64 recordId, const Viewer& viewer) {
  // The record is looked up within the viewer's scope; one outside it or missing is 404.
  const std::optional<QByteArray> body = queries_->rawBody(viewer.scope, ibfm, recordId);
  if (!body) return MessagePage(404, viewer, QStringLiteral("Nepoznat zapis"), QStringLiteral("Unknown record"));
  HttpAnswer answer;
  answer.body = *body;
  // The body is sent as it was stored, as UTF-8 plain text shown in the browser and never cached.
  answer.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                    {"Content-Disposition", "inline"},
                    {"Cache-Control", "no-store"}};
  return answer;
}

// The same bytes are sent for every request, and browsers may reuse them for 300 seconds.
HttpAnswer StylesheetHandler::handle(const HttpRequest&, const Viewer&) {
  HttpAnswer answer;
  answer.body = DeskStylesheet();
  answer.headers = {{"Content-Type", "text/css; charset=utf-8"}, {"Cache-Control", "max-age=300"}};
  return answer;
}

void AddDeskPages(PageRegistry& registry, const PageContext& context) {
  // One FleetQueries is opened here and shared by both handlers.
  std::shared_ptr<FleetQueries> queries = OpenFleetQueries(context.database);
  registry.addPage(PathMatch::Exact, QStringLiteral("/"), std::make_shared<FleetPageHandler>(queries, context.now));
  registry.addPage(PathMatch::Prefix, QLatin1String(kPrintersPrefix), std::make_shared<PrinterPagesHandler>(queries, context.now));
  // Only the stylesheet passes PageAccess::Open. The fleet and printer pages pass no access and
  // get addPage's default.
  registry.addPage(PathMatch::Exact, QLatin1String(kStylesheetPath), std::make_shared<StylesheetHandler>(), PageAccess::Open);
}

}  // namespace pralix::desk
