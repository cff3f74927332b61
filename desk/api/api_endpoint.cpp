/*
 * Answers the JSON API for printers: the list at /api/printers, one printer, and one printer's
 * records, each limited to the viewer's access scope. Every answer goes through Json, which
 * escapes hidden characters and sets the JSON content type. Errors are an object with one key,
 * error, holding the message. All lookups go to fleet_. A printer outside the scope answers 404,
 * the same as one that does not exist.
 */
#include "api/api_endpoint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "api/visible_json.h"
#include "store/fleet_json.h"
#include "http/printer_path.h"
#include "records/fleet_filter.h"

namespace pralix::desk {
namespace {

// Records are read in pages of this size until a short page shows the end.
constexpr int kRecordBatch = 1000;

HttpAnswer Json(int status, const QByteArray& json) {
  return {status, EscapeHiddenCharacters(json), {{"Content-Type", "application/json; charset=utf-8"}}, nullptr};
}

HttpAnswer JsonError(int status, const QString& message) {
  return Json(status, QJsonDocument(QJsonObject{{QStringLiteral("error"), message}}).toJson(QJsonDocument::Compact) + '\n');
}

// A per_page that is missing, not a number or below 1 gives kApiDefaultPerPage, and one above
// kApiMaxPerPage is capped. For example, per_page=0 gives the default.
int PerPage(const QByteArray& query) {
  bool ok = false;
  const int asked = QueryValue(query, "per_page").value_or(QString()).toInt(&ok);
  if (!ok || asked < 1) return kApiDefaultPerPage;
  return std::min(asked, kApiMaxPerPage);
}

}  // namespace

HttpAnswer ApiEndpoint::handle(const HttpRequest& request, const Viewer& viewer) {
  static const QString kPrinters = QStringLiteral("/api/printers");
  if (request.path == kPrinters) return printers(request, viewer.scope);
  // /api/printers/IBFM and /api/printers/IBFM/records, the serial as one
  // percent-encoded segment the way the pages' links carry it.
  static const std::vector<PathTail> kTails = {{QStringLiteral("records")}, {}};
  const std::optional<SerialPath> path = SplitSerialPath(request, kPrinters + QLatin1Char('/'), kTails);
  if (!path) return JsonError(404, QStringLiteral("no such API path"));
  // Tail 0 matches the first entry of kTails, records; any other match is the bare printer path.
  return path->tail == 0 ? records(path->ibfm, viewer.scope) : printer(path->ibfm, viewer.scope);
}

HttpAnswer ApiEndpoint::printers(const HttpRequest& request, const AccessScope& scope) {
  // An unreadable runs-out filter is refused with 400 before any query runs, instead of being
  // ignored.
  if (RunsOutWithinUnreadable(request.query)) return JsonError(400, QString::fromLatin1(kRunsOutWithinUnreadableEnglish));
  const FleetFilter filter = ParseFleetFilter(request.query);
  const int perPage = PerPage(request.query);
  const qint64 now = now_();
  // Pages count from 1, so page 3 with 50 per page skips 100 printers.
  const std::vector<PrinterSummary> page =
      fleet_.printers(scope, filter, now, qint64(filter.page - 1) * perPage, perPage);
  HttpAnswer answer = Json(200, PrintersJson(page));
  // The total counts every printer matching the filter, not just this page, so clients can page
  // through. It is a second query made with the same now.
  answer.headers.emplaceBack("X-Total-Count", QByteArray::number(fleet_.countMatching(scope, filter, now)));
  return answer;
}

HttpAnswer ApiEndpoint::printer(const QString& ibfm, const AccessScope& scope) {
  const std::optional<PrinterSummary> printer = fleet_.printer(scope, ibfm);
  if (!printer) return JsonError(404, QStringLiteral("no printer %1").arg(ibfm));
  // The object exactly as the command line's list shows it.
  const QJsonObject object = QJsonDocument::fromJson(PrintersJson({*printer})).array().first().toObject();
  return Json(200, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

HttpAnswer ApiEndpoint::records(const QString& ibfm, const AccessScope& scope) {
  // The printer is looked up first, so an unknown or out-of-scope serial gives 404 instead of an
  // empty list.
  if (!fleet_.printer(scope, ibfm)) return JsonError(404, QStringLiteral("no printer %1").arg(ibfm));
  std::vector<DiagRecord> records;
  for (qint64 offset = 0;; offset += kRecordBatch) {
    const std::vector<ListedRecord> batch = fleet_.recentRecords(scope, ibfm, offset, kRecordBatch);
    for (const ListedRecord& listed : batch) {
      DiagRecord record;
      record.values = listed.values;
      record.receivedAtMs = listed.receivedAtMs;
      record.testedAtMs = listed.testedAtMs;
      record.toolVersion = listed.toolVersion;
      records.push_back(std::move(record));
    }
    // A full batch may be followed by more, so only a short one ends the loop. A count that is an
    // exact multiple of 1000 costs one extra, empty query.
    if (int(batch.size()) < kRecordBatch) break;
  }
  // Reversed so the answer lists the oldest record first.
  std::reverse(records.begin(), records.end());  // they came newest first
  return Json(200, RecordsJson(records));
}

}  // namespace pralix::desk
