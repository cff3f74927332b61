#pragma once
// The columns of a printer's row that follow its latest record (by
// CountedAtMs, then arrival order), written once for the store's upsert and
// for a migration that picks the latest again.

#include <QSqlQuery>
#include <QStringList>

#include "records/diag_record.h"
#include "store/sql_connection.h"

namespace pralix::desk {

// pib ... h6l, last_record_id, the times, tool version, client address and
// the numbers and findings, in bind order.
QStringList LatestRecordColumns();
// Binds a record's values for LatestRecordColumns(), in that order.
void BindLatestRecord(QSqlQuery& query, const DiagRecord& record, qint64 recordId);

// Sets a printer's row from its records as they stand: the latest one's
// values, first and last seen.  Its record count stays.  Throws StoreFailure.
void RebuildPrinterRow(const SqlConnection& connection, const QString& ibfm);

}  // namespace pralix::desk
