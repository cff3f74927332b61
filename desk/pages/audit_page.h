#pragma once
// /audit: the audit log, newest first, fifty entries a page, each page one
// bounded read that starts where the last one ended (?before=AT.ID).  An
// admin reads every entry, a dealer's admin its dealer's; a technician gets
// 403 (and the refusal is written).

#include <optional>
#include <vector>

#include "auth/audit_trail.h"
#include "http/page_handler.h"
#include "store/audit_log.h"

namespace pralix::desk {

inline constexpr char kAuditPath[] = "/audit";
inline constexpr int kAuditPageSize = 50;

// "1796803200000.42" as a place in the log; nothing for anything else.
std::optional<AuditCursor> ParseAuditCursor(const QString& text);

struct AuditView {
  std::vector<AuditEntry> entries;  // newest first
  bool first = true;                // the newest page
  std::optional<AuditCursor> older;  // where the next page starts, when there is one
};

// Ids: audit (the table), newer, older.
QString AuditPageMain(const AuditView& view);

class AuditPage : public PageHandler {
 public:
  AuditPage(AuditLog& log, AuditTrail& audit) : log_(log), audit_(audit) {}
  HttpAnswer handle(const HttpRequest& request, const Viewer& viewer) override;

 private:
  AuditLog& log_;
  AuditTrail& audit_;
};

}  // namespace pralix::desk
