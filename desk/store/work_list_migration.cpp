#include "store/work_list_migration.h"

#include "store/printer_forecast.h"

namespace pralix::desk {

// Days as YYYY-MM-DD text: byte order is date order, and both databases
// compare them alike.  NULL: no forecast (a trend that does not fall, or
// too few records).  The printers already stored get theirs from their
// records, as each new record will give it.
Migration WorkListForecast() {
  return {7, "work list forecast", {
      QStringLiteral("ALTER TABLE printers ADD COLUMN free_z_45_on TEXT {bytewise}"),
      QStringLiteral("ALTER TABLE printers ADD COLUMN runs_out_on TEXT {bytewise}"),
      // The fleet sorts a printer without a forecast last whichever way
      // (SortExpression in sql_fleet_queries.cpp): going up by the day or
      // "~", going down by the day or "", each down its own index.
      QStringLiteral("CREATE INDEX printers_sorted_by_free_z_45_on ON printers ((COALESCE(free_z_45_on, '~')), ibfm)"),
      QStringLiteral("CREATE INDEX printers_sorted_down_by_free_z_45_on ON printers ((COALESCE(free_z_45_on, '')), ibfm)"),
      QStringLiteral("CREATE INDEX printers_sorted_by_runs_out_on ON printers ((COALESCE(runs_out_on, '~')), ibfm)"),
      QStringLiteral("CREATE INDEX printers_sorted_down_by_runs_out_on ON printers ((COALESCE(runs_out_on, '')), ibfm)"),
      // The printers running out by a day (the fleet's filter and count,
      // the findings' sweep), and a dealer's: a range of these.
      QStringLiteral("CREATE INDEX printers_by_runs_out_on ON printers (runs_out_on, ibfm)"),
      QStringLiteral("CREATE INDEX printers_by_dealer_runs_out_on ON printers (dealer, runs_out_on, ibfm)"),
  }, FillEveryForecast};
}

}  // namespace pralix::desk
