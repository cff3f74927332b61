#pragma once
// The kept fleet for an older desk (the page benchmark's baseline): a
// database of its own in the old desk's own schema (the old desk makes it,
// started once on an empty database), into which the fleet's records and
// printers are copied by the columns the old schema has.  Made once beside
// the fleet and again whenever the fleet is filled anew; the two desks'
// sign-ins never meet in one database.

#include <QString>

#include "desk_load/filled_fleet.h"
#include "desk_load/kept_postgres_cluster.h"

namespace pralix::bench {

struct BaselineFleet {
  QString url;             // empty when it could not be had (see error)
  bool reused = false;     // made by an earlier run
  double copySeconds = 0;  // this run's copy, wall clock
  QString error;
};

// baseline.sqlite beside the fleet's desk.sqlite in folder.
BaselineFleet BaselineSqliteFleet(const QString& folder, const FilledFleet& fleet, const QString& program);
// The database "desk_baseline" in the cluster; its marker in folder.
BaselineFleet BaselinePostgresFleet(KeptPostgresCluster& cluster, const QString& folder, const FilledFleet& fleet,
                                    const QString& program);

}  // namespace pralix::bench
