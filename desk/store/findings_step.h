#pragma once
// The findings a stored record opens and resolves, and the PIB or firmware
// change it brings, written as events in the record's own transaction.
// Only a record that becomes its printer's latest changes anything: a late
// resend of an older test leaves the findings as they are.  Runs after the
// forecast step, whose run-out day it reads from the printer's row.

#include <QSqlQuery>
#include <memory>

#include "records/finding_transitions.h"
#include "store/open_findings.h"
#include "store/stored_record_step.h"

namespace pralix::desk {

class FindingsStep : public StoredRecordStep {
 public:
  // The connection must outlive the step and stay on its thread.
  explicit FindingsStep(const SqlConnection& connection);
  ~FindingsStep() override;

  void afterPrinterUpdate(const DiagRecord& record, qint64 recordId) override;
  void finish() override;

 private:
  void appendChanges(const FindingOccasion& occasion, const DiagValues& now);
  QSet<QString> flaggedAmong(const QString& firmware);
  FindingThresholds thresholds();

  const SqlConnection& connection_;
  std::unique_ptr<QSqlQuery> printer_;
  std::unique_ptr<QSqlQuery> previous_;
  std::unique_ptr<QSqlQuery> flagged_;
  std::unique_ptr<QSqlQuery> rules_;
  std::unique_ptr<QSqlQuery> open_;
};

}  // namespace pralix::desk
