#pragma once
// Who did what, when and from where: sign-ins, people, tokens, dealers,
// assignments, exports and every refused action.  Entries are only ever
// appended; nothing in the program changes or removes one.  An entry
// never holds a password, a token, a one-time link or a session id.

#include <QString>
#include <optional>
#include <vector>

namespace pralix::desk {

struct AuditEntry {
  qint64 atMs = 0;
  QString actor;    // the person or token acting, "cli" at the server's command line
  QString dealer;   // the dealer the action concerns; empty for the maker's own
  QString action;   // "sign-in", "sign-in-failed", "user-added", "dealer-added", "refused", ...
  QString address;  // the client's address; empty at the command line
  QString detail;   // what was named: a name, a count, a filter
  qint64 id = 0;    // the log's own number, set when read
};

// A place in the log, which is ordered by (at, id): where a page of it
// ends and the next one starts.
struct AuditCursor {
  qint64 atMs = 0;
  qint64 id = 0;
};

class AuditLog {
 public:
  virtual ~AuditLog() = default;
  // Throws StoreFailure.
  virtual void append(const AuditEntry& entry) = 0;
  // Oldest first, from sinceMs on; with dealer, that dealer's entries only.
  // At most limit of the newest when limit > 0.  Throws StoreFailure.
  virtual std::vector<AuditEntry> entries(qint64 sinceMs, const std::optional<QString>& dealer, int limit = 0) = 0;
  // Newest first, those older than before (from the newest without it); at
  // most limit.  Throws StoreFailure.
  virtual std::vector<AuditEntry> newestFirst(const std::optional<AuditCursor>& before,
                                              const std::optional<QString>& dealer, int limit) = 0;
  // Oldest first, from sinceMs on and after after; at most limit.  Throws
  // StoreFailure.
  virtual std::vector<AuditEntry> oldestFirst(qint64 sinceMs, const std::optional<AuditCursor>& after,
                                              const std::optional<QString>& dealer, int limit) = 0;
};

}  // namespace pralix::desk
