#pragma once
// The floor the desk's ingest is measured against: the desk's own store in
// this process, one record per transaction, with the durability the desk
// has, and no HTTP and no thread.

#include <QString>

#include "desk_load/http_load.h"
#include "desk_load/ingest_source.h"

namespace pralix::bench {

// Records stored one after the other into the (fresh) database at url:
// those done within the window after warmupSeconds count.
LoadOutcome MeasureStoreFloor(IngestSource& source, const QString& url, double warmupSeconds, double seconds);

// One record due every 1/perSecond s, each stored as soon as the one before
// is done, for warmupSeconds + seconds; latency from the time it was due.
LoadOutcome MeasureStoreFloorOnSchedule(IngestSource& source, const QString& url, double perSecond, double warmupSeconds,
                                        double seconds);

}  // namespace pralix::bench
