#pragma once
// The kept fleet as an older desk (the page benchmark's baseline) opens it:
// a copy of its own beside the fleet, made once and again whenever the
// fleet is filled anew, so that the two desks' sign-ins never meet in one
// database.  A desk refuses a schema newer than it knows, so the copy's
// schema_migrations is set back to the version the old desk names.  That
// is sound only while the later migrations leave the tables as the old desk
// reads them (so far version 4, which only brings seen_at down to the
// arrival).

#include <QString>
#include <memory>

#include "desk_load/filled_fleet.h"
#include "desk_load/kept_postgres_cluster.h"
#include "support/desk_process.h"

namespace pralix::bench {

struct BaselineFleet {
  QString url;             // empty when it could not be had (see error)
  bool reused = false;     // copied by an earlier run
  double copySeconds = 0;  // this run's copy, wall clock
  QString error;
};

// baseline.sqlite beside the fleet's desk.sqlite in folder.
BaselineFleet BaselineSqliteFleet(const QString& folder, const FilledFleet& fleet);
// The database "desk_baseline" in the cluster (nothing may be connected to
// the fleet's while it is copied); its marker in folder.
BaselineFleet BaselinePostgresFleet(KeptPostgresCluster& cluster, const QString& folder, const FilledFleet& fleet);

// Starts program serving url; when it refuses the schema as newer than it
// knows, sets the schema back to that version and starts it once more.
// Null, with the reason in *error, when it does not start.
std::unique_ptr<desk::test::DeskServer> StartOnOwnSchema(const QString& url, const QString& program, QString* error);

}  // namespace pralix::bench
