#include "store/work_list_migration.h"

namespace pralix::desk {

// Days as YYYY-MM-DD text: byte order is date order, and both databases
// compare them alike.  NULL: no forecast (a trend that does not fall, or
// too few records).
Migration WorkListForecast() {
  return {7, "work list forecast", {
      QStringLiteral("ALTER TABLE printers ADD COLUMN free_z_45_on TEXT {bytewise}"),
      QStringLiteral("ALTER TABLE printers ADD COLUMN runs_out_on TEXT {bytewise}"),
      QStringLiteral("CREATE INDEX printers_by_free_z_45_on ON printers (free_z_45_on, ibfm)"),
      QStringLiteral("CREATE INDEX printers_by_runs_out_on ON printers (runs_out_on, ibfm)"),
      QStringLiteral("CREATE INDEX printers_by_dealer_free_z_45_on ON printers (dealer, free_z_45_on, ibfm)"),
      QStringLiteral("CREATE INDEX printers_by_dealer_runs_out_on ON printers (dealer, runs_out_on, ibfm)"),
  }};
}

}  // namespace pralix::desk
