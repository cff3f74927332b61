#pragma once
// The dealer a printer takes when its first record arrives: the one it was
// assigned to before (printer_dealers), else the one of the rule that
// matches it best: a rule for its PIB before a rule for a prefix of its
// IBFM, the longest prefix first, then the oldest rule.  A printer seen
// before is never moved by a rule added later: this runs only at the first
// record.  Runs in the writer's transaction on its connection.

#include <QSqlQuery>
#include <QString>
#include <memory>

#include "store/sql_connection.h"

namespace pralix::desk {

class FirstSightDealer {
 public:
  // The connection must outlive this and stay on its thread.
  explicit FirstSightDealer(const SqlConnection& connection);
  ~FirstSightDealer();

  // The printers row of ibfm exists already (just inserted).  Throws
  // StoreFailure.
  void give(const QString& ibfm, const QString& pib, qint64 nowMs);
  // Ends the statements after a failed transaction.
  void finish();

 private:
  std::unique_ptr<QSqlQuery> assigned_;
  std::unique_ptr<QSqlQuery> rule_;
  std::unique_ptr<QSqlQuery> takeRule_;
  std::unique_ptr<QSqlQuery> setPrinter_;
};

}  // namespace pralix::desk
