#include "store/findings_step.h"

#include <QVariant>

#include "records/finding_names.h"
#include "store/desk_store.h"
#include "store/finding_event_log.h"
#include "store/threshold_rules.h"

namespace pralix::desk {
namespace {

std::unique_ptr<QSqlQuery> Prepared(const SqlConnection& connection, const QString& statement) {
  auto query = std::make_unique<QSqlQuery>(connection.database());
  query->setForwardOnly(true);
  Prepare(*query, statement);
  return query;
}

QString LatestValueColumns() {
  QStringList names;
  for (int i = kPib; i < kDiagDataFieldCount; ++i) names += QString::fromLatin1(kDiagDataFieldNames[i]);
  return names.join(QStringLiteral(", "));
}

}  // namespace

FindingsStep::FindingsStep(const SqlConnection& connection)
    : connection_(connection),
      printer_(Prepared(connection, QStringLiteral("SELECT last_record_id, last_seen, runs_out_on, dealer, %1"
                                                   " FROM printers WHERE ibfm = ?")
                                        .arg(LatestValueColumns()))),
      // The latest before this one, picked the way the printer's row picks
      // it.  Read after the row took the record: on PostgreSQL the row is
      // locked by then, so a record of the same printer stored by another
      // desk at the same moment is either seen here or waits for this one.
      previous_(Prepared(connection, QStringLiteral("SELECT pib, fw FROM records WHERE ibfm = ? AND id <> ?"
                                                    " ORDER BY seen_at DESC, id DESC LIMIT 1"))),
      flagged_(Prepared(connection, QStringLiteral("SELECT version FROM flagged_firmware WHERE version = ?"))),
      rules_(Prepared(connection, ThresholdRulesStatement())),
      open_(Prepared(connection, OpenFindingsStatement())) {}

FindingsStep::~FindingsStep() = default;

void FindingsStep::afterPrinterUpdate(const DiagRecord& record, qint64 recordId) {
  const QString ibfm = record.values[kIbfm];
  printer_->addBindValue(Text(ibfm));
  Execute(*printer_);
  if (!printer_->next()) throw StoreFailure(QStringLiteral("a stored record's printer has no row"));
  const bool latest = printer_->value(0).toLongLong() == recordId;
  PrinterStanding standing;
  standing.lastSeenMs = printer_->value(1).toLongLong();
  if (!printer_->value(2).isNull()) standing.runsOutOn = printer_->value(2).toString();
  const QVariant dealer = printer_->value(3);
  standing.values[kIbfm] = ibfm;
  for (int i = kPib; i < kDiagDataFieldCount; ++i) standing.values[i] = printer_->value(4 + i - kPib).toString();
  printer_->finish();
  if (!latest) return;  // an older test arriving late: its printer stands as it stood

  const FindingOccasion occasion{ibfm, dealer.isNull() ? QString() : dealer.toString(), recordId, record.receivedAtMs};
  appendChanges(occasion, standing.values);
  const FindingSet held =
      HeldFindings(standing, flaggedAmong(standing.values[kFw]), thresholds(), record.receivedAtMs);
  const FindingChanges changes = CompareFindings(OpenFindingsOf(*open_, ibfm), held);
  for (const FindingKey& key : changes.resolved) ResolveFindingOnce(connection_, occasion, key);
  for (const FindingKey& key : changes.opened) OpenFindingOnce(connection_, occasion, key);
}

// printer.changed when the PIB or the firmware differs from the latest
// record before this one; a printer's first record changes nothing.
void FindingsStep::appendChanges(const FindingOccasion& occasion, const DiagValues& now) {
  previous_->addBindValue(Text(occasion.ibfm));
  previous_->addBindValue(qlonglong(*occasion.recordId));
  Execute(*previous_);
  if (!previous_->next()) {
    previous_->finish();
    return;
  }
  const QString pib = previous_->value(0).toString();
  const QString fw = previous_->value(1).toString();
  previous_->finish();
  const auto changed = [&](const char* finding, const QString& before, const QString& after) {
    FindingEvent event;
    event.ibfm = occasion.ibfm;
    event.dealer = occasion.dealer;
    event.type = QLatin1String(finding_event::kPrinterChanged);
    event.finding = QLatin1String(finding);
    event.beforeValue = before;
    event.afterValue = after;
    event.recordId = occasion.recordId;
    event.happenedAtMs = occasion.atMs;
    AppendFindingEvent(connection_, event);
  };
  if (pib != now[kPib]) changed(finding::kPibChanged, pib, now[kPib]);
  if (fw != now[kFw]) changed(finding::kFirmwareChanged, fw, now[kFw]);
}

QSet<QString> FindingsStep::flaggedAmong(const QString& firmware) {
  flagged_->addBindValue(Text(firmware));
  Execute(*flagged_);
  QSet<QString> flagged;
  if (flagged_->next()) flagged.insert(firmware);
  flagged_->finish();
  return flagged;
}

FindingThresholds FindingsStep::thresholds() {
  Execute(*rules_);
  const FindingThresholds found = ThresholdsOf(ThresholdRulesAt(*rules_));
  rules_->finish();
  return found;
}

void FindingsStep::finish() {
  printer_->finish();
  previous_->finish();
  flagged_->finish();
  rules_->finish();
  open_->finish();
}

}  // namespace pralix::desk
