#pragma once
// The audit log in the desk's database (table audit_log).

#include <memory>

#include "store/audit_log.h"
#include "store/sql_connection.h"

namespace pralix::desk {

class SqlAuditLog : public AuditLog {
 public:
  // The connection must outlive the log and stay on its thread.
  explicit SqlAuditLog(const SqlConnection& connection) : connection_(connection) {}
  void append(const AuditEntry& entry) override;
  std::vector<AuditEntry> entries(qint64 sinceMs, const std::optional<QString>& dealer, int limit) override;
  std::vector<AuditEntry> newestFirst(const std::optional<AuditCursor>& before, const std::optional<QString>& dealer,
                                      int limit) override;
  std::vector<AuditEntry> oldestFirst(qint64 sinceMs, const std::optional<AuditCursor>& after,
                                      const std::optional<QString>& dealer, int limit) override;

 private:
  const SqlConnection& connection_;
};

}  // namespace pralix::desk
