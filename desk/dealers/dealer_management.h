#pragma once
// What can be done to dealers, their printers and their rules, apart from
// how it was asked for: the command line and the /dealers page are two
// front ends of these actions.  Each checks the actor's role first (only
// the maker's admins manage dealers): a refused action changes nothing and
// leaves an entry "refused" saying what was tried.  Then the values are
// checked, and a change is stored with its audit entries in one
// transaction.  The outcome carries what the front end words; message is
// the command line's one line.  Every method throws StoreFailure when the
// database failed.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "dealers/assignment_list.h"
#include "dealers/dealer_store.h"
#include "records/access_scope.h"

namespace pralix::desk {

// Who acts: a signed-in person, or "cli" (an admin, no address) at the
// server's command line.
struct DealerActor {
  QString name;
  AccessScope scope;
  QString address;

  static DealerActor commandLine() { return {QStringLiteral("cli"), AccessScope::admin(), QString()}; }
};

enum class DealerStatus {
  Done,
  Invalid,       // a value will not do (a code, a name, a line of a list); message says why
  Refused,       // the actor's role does not manage dealers
  Exists,        // the dealer's code is taken
  NoSuchDealer,
  HoldsSome,     // a dealer with printers, users, tokens or rules stays; holdings says how many
  NoSuchRule,
  DuplicateRule, // a rule for that prefix or PIB exists already (its id in ruleId)
};

struct DealerOutcome {
  DealerStatus status = DealerStatus::Done;
  QString message;  // one line: what was done, or why not and that nothing changed
  QString dealer;   // the dealer concerned
  DealerHoldings holdings;
  qint64 printers = 0;          // assigned or unassigned
  qint64 dealersConcerned = 0;  // how many dealers an assignment gave printers to
  qint64 ruleId = 0;

  bool done() const { return status == DealerStatus::Done; }
};

enum class RuleKind { IbfmPrefix, Pib };

struct DealersOverview {
  std::vector<DealerSummary> dealers;
  std::vector<DealerRule> rules;
};

class DealerManagement {
 public:
  using Clock = std::function<qint64()>;
  DealerManagement(DealerStore& store, Clock now) : store_(store), now_(std::move(now)) {}

  // Nothing for a role that does not manage dealers (a refusal is written).
  std::optional<DealersOverview> overview(const DealerActor& actor);
  // True, with the refusal of what was tried written, when the actor's
  // role does not manage dealers: for what a front end cannot even read
  // as an action.
  bool refuses(const DealerActor& actor, const QString& tried);

  DealerOutcome addDealer(const DealerActor& actor, const QString& code, const QString& name);
  DealerOutcome removeDealer(const DealerActor& actor, const QString& code);
  // list as read by the front end (assignment_list.h); a list that failed
  // to read is Invalid.  byLine: its entries came from numbered lines, so
  // an unknown dealer is named with its line.
  DealerOutcome assign(const DealerActor& actor, const AssignmentList& list, bool byLine);
  DealerOutcome unassign(const DealerActor& actor, const QStringList& ibfms);
  DealerOutcome addRule(const DealerActor& actor, const QString& dealer, RuleKind kind, const QString& key);
  DealerOutcome removeRule(const DealerActor& actor, qint64 id);

 private:
  // Null when the actor may manage dealers; else the refusal, written.
  std::optional<DealerOutcome> refusal(const DealerActor& actor, const QString& tried);
  AuditEntry note(const DealerActor& actor, const char* action, const QString& dealer, const QString& detail) const;

  DealerStore& store_;
  Clock now_;
};

// "1 printer", "12 printers".
QString PrintersText(qint64 count);

}  // namespace pralix::desk
