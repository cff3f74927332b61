#pragma once
// The fleet and a printer's records as the command line shows them to
// people, in aligned columns (programs get store/fleet_json.h's JSON).

#include <QByteArray>
#include <QString>
#include <vector>

#include "records/diag_record.h"
#include "store/desk_store.h"

namespace pralix::desk {

QString PrintersTable(const std::vector<PrinterSummary>& printers);
QString RecordsTable(const std::vector<DiagRecord>& records);

}  // namespace pralix::desk
