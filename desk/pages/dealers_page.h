#pragma once
// /dealers: the maker's admins manage the dealers, their printers and the
// rules for printers not seen yet.  GET shows them; POST does one action,
// named by the form's "action" field (add-dealer, remove-dealer, assign,
// unassign, add-rule, remove-rule), and shows the page again with what was
// done or why not.  A dealer's admin or a technician gets 403 and a
// refusal in the audit log, whatever they posted.  The gate has checked
// the session and the form's csrf token (a file's form comes as
// multipart/form-data); the actions are the command line's
// (dealers/dealer_management.h).

#include <functional>
#include <memory>

#include "auth/audit_trail.h"
#include "dealers/dealer_management.h"
#include "http/page_handler.h"
#include "store/database_url.h"

namespace pralix::desk {

class DealersPage : public PageHandler {
 public:
  using StoreOpener = std::function<std::unique_ptr<DealerStore>()>;  // throws StoreFailure
  using Clock = std::function<qint64()>;

  // The store is opened at the first request, on the event loop's thread,
  // and again after the database failed.
  DealersPage(StoreOpener open, AuditTrail& audit, Clock now)
      : open_(std::move(open)), audit_(audit), now_(std::move(now)) {}

  HttpAnswer handle(const HttpRequest& request, const Viewer& viewer) override;

 private:
  HttpAnswer act(const HttpRequest& request, const Viewer& viewer, DealerManagement& dealers, const DealerActor& actor);
  HttpAnswer render(int status, DealerManagement& dealers, const DealerActor& actor, const Viewer& viewer,
                    const QString& noticeHtml, const QString& errorHtml);

  StoreOpener open_;
  AuditTrail& audit_;
  Clock now_;
  std::unique_ptr<DealerStore> store_;
};

// Registers /dealers for GET and POST on the desk's database.
void AddDealersPage(PageRegistry& registry, const DatabaseUrl& database, AuditTrail& audit, std::function<qint64()> now);

}  // namespace pralix::desk
