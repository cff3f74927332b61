#pragma once
// The fleet page (GET /): the counts that filter, the search and filter
// form, one sortable row per printer, pages of a hundred, and the CSV of
// the same view.  Built from what the store read, so it is tested without one.

#include <QString>
#include <vector>

#include "records/access_scope.h"
#include "records/fleet_filter.h"
#include "store/desk_store.h"
#include "store/fleet_queries.h"

namespace pralix::desk {

// "Not seen for N days" in the counts when the filter names no other N.
inline constexpr int kDefaultNotSeenDays = 90;
// "Runs out within N days" in the counts when the filter names no other N.
inline constexpr int kDefaultRunsOutDays = 90;

struct FleetView {
  AccessScope scope;   // whose view: an admin's also counts and filters printers assigned to no dealer
  FleetFilter filter;  // its page within 1..pages
  FleetCounts counts;  // the fleet's the scope sees
  int notSeenDays = kDefaultNotSeenDays;
  int runsOutDays = kDefaultRunsOutDays;
  qint64 runningOut = 0;  // printers whose forecast runs out within runsOutDays
  bool runsOutWithinUnreadable = false;  // the filter's N was not a whole number in range: said above the form
  qint64 matching = 0;  // printers the filter finds
  std::vector<PrinterSummary> printers;  // this page's
};

inline constexpr char kFleetTitle[] = "Štampači / Printers";

// The page's main content (ids: counts, count-*, problem, filter, q, runs_out_within_days, dealer, rows, csv,
// fleet, prev, next).
QString FleetPageMain(const FleetView& view);

// The link that shows the fleet with this filter: "/" or "/?...".
QString FleetLink(const FleetFilter& filter);
// The printer's page: "/printers/" and the ibfm URL-encoded.
QString PrinterLink(const QString& ibfm);
// The printer's name on the pages: its serial, or "Serijski broj nije
// pročitan / Serial not read" for a printer that gave none.
QString SerialHtml(const QString& ibfm);
QString SerialText(const QString& ibfm);  // the same without markup, for a title

}  // namespace pralix::desk
