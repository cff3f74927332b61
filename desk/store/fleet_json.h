#pragma once
// The fleet and a printer's records as JSON, the same for the API and the
// command line:
// [{"ibfm":…,"pib":…,"fw":…,"jx":…,"tg":…,"bpdi":…,"plu":…,"cp":…,"diff":…,
//   "header":[six lines],"first_seen":RFC 3339,"last_seen":RFC 3339,"records":N,
//   "dealer":its dealer's code or null,"free_z_45_on":YYYY-MM-DD or null,
//   "runs_out_on":YYYY-MM-DD or null}, …]
// and per record the same fields plus "tested_at" (the test's time, else
// the arrival's), "received_at" and "version" (null when the tool sent none).

#include <QByteArray>
#include <vector>

#include "records/diag_record.h"
#include "store/desk_store.h"

namespace pralix::desk {

QByteArray PrintersJson(const std::vector<PrinterSummary>& printers);
QByteArray RecordsJson(const std::vector<DiagRecord>& records);

}  // namespace pralix::desk
