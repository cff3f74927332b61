/*
 * Puts the SQL fleet queries behind the FleetQueries interface, so the pages keep one object while
 * the connection under it can come and go. Every override forwards its call through read(). read()
 * builds a dialect, a connection and a SqlFleetQueries on the first call, or on the first call
 * after a failure, and then runs the call on them.
 */
#include "store/open_fleet_queries.h"

#include "store/sql_fleet_queries.h"

namespace pralix::desk {
namespace {

// Holds the connection until a read fails; the next read connects anew, so
// one database outage costs the pages only while it lasts.
class ReconnectingFleetQueries : public FleetQueries {
 public:
  explicit ReconnectingFleetQueries(DatabaseUrl url) : url_(std::move(url)) {}

 private:
  // Defined before its users: they deduce their return type from it.
  template <typename Read>
  auto read(Read&& reading) {
    // A new object, or one whose last read threw, has no queries_. The dialect is handed to
    // SqlFleetQueries together with the connection made from it, so it lives as long as that
    // connection.
    if (!queries_) {
      std::unique_ptr<SqlDialect> dialect = DialectFor(url_.kind);
      auto connection = std::make_unique<SqlConnection>(url_, *dialect);
      queries_ = std::make_unique<SqlFleetQueries>(std::move(dialect), std::move(connection));
    }
    try {
      return reading(*queries_);
    } catch (const StoreFailure&) {
      queries_.reset();
      throw;
    }
  }

 public:
  FleetCounts counts(const AccessScope& scope, qint64 notSeenBeforeMs) override {
    return read([&](FleetQueries& q) { return q.counts(scope, notSeenBeforeMs); });
  }
  qint64 countMatching(const AccessScope& scope, const FleetFilter& filter, qint64 nowMs) override {
    return read([&](FleetQueries& q) { return q.countMatching(scope, filter, nowMs); });
  }
  qint64 countRunningOutBy(const AccessScope& scope, const QString& lastDay) override {
    return read([&](FleetQueries& q) { return q.countRunningOutBy(scope, lastDay); });
  }
  std::vector<PrinterSummary> printers(const AccessScope& scope, const FleetFilter& filter, qint64 nowMs, qint64 offset,
                                       int limit) override {
    return read([&](FleetQueries& q) { return q.printers(scope, filter, nowMs, offset, limit); });
  }
  std::optional<PrinterSummary> printer(const AccessScope& scope, const QString& ibfm) override {
    return read([&](FleetQueries& q) { return q.printer(scope, ibfm); });
  }
  std::vector<ListedRecord> recentRecords(const AccessScope& scope, const QString& ibfm, qint64 offset,
                                          int limit) override {
    return read([&](FleetQueries& q) { return q.recentRecords(scope, ibfm, offset, limit); });
  }
  std::optional<QByteArray> rawBody(const AccessScope& scope, const QString& ibfm, qint64 recordId) override {
    return read([&](FleetQueries& q) { return q.rawBody(scope, ibfm, recordId); });
  }

 private:
  DatabaseUrl url_;
  std::unique_ptr<FleetQueries> queries_;
};

}  // namespace

// Only stores a copy of the URL. No connection is made until the first read.
std::unique_ptr<FleetQueries> OpenFleetQueries(const DatabaseUrl& url) {
  return std::make_unique<ReconnectingFleetQueries>(url);
}

}  // namespace pralix::desk
