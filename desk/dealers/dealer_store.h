#pragma once
// The dealers in the desk's database: who they are, which printers are
// theirs (assigned by a person, or taken from a rule when the printer was
// first seen) and the rules for printers not seen yet.  Every change is one
// transaction with its audit entries, so the log holds exactly the changes
// made.  Every method throws StoreFailure when the database failed.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "store/audit_log.h"

namespace pralix::desk {

struct DealerSummary {
  QString code;
  QString name;
  qint64 createdMs = 0;
  qint64 printers = 0;  // assigned to it or taken by its rules, seen or not
  qint64 users = 0;
};

// What keeps a dealer from being removed.
struct DealerHoldings {
  qint64 printers = 0;
  qint64 users = 0;
  qint64 tokens = 0;
  qint64 rules = 0;
  qint64 channels = 0;  // alert channels, with their rules

  bool empty() const { return printers == 0 && users == 0 && tokens == 0 && rules == 0 && channels == 0; }
};

struct Assignment {
  QString ibfm;
  QString dealer;
};

// A rule for printers not seen yet: exactly one of ibfmPrefix and pib.
struct DealerRule {
  qint64 id = 0;
  QString dealer;
  QString ibfmPrefix;
  QString pib;
  qint64 createdMs = 0;
};

// The entry for one dealer's share of a change to many printers.
using CountedNote = std::function<AuditEntry(const QString& dealer, qint64 printers)>;

enum class DealerRemoval { Removed, NoSuchDealer, HoldsSome };

struct AssignResult {
  // The index of the first assignment whose dealer does not exist; then
  // nothing was assigned.
  std::optional<std::size_t> unknownDealerAt;
  QHash<QString, qint64> printersByDealer;
};

enum class RuleAdding { Added, NoSuchDealer, Duplicate };

class DealerStore {
 public:
  virtual ~DealerStore() = default;

  // False when the code is taken.
  virtual bool addDealer(const QString& code, const QString& name, qint64 nowMs, const AuditEntry& note) = 0;
  // By code.
  virtual std::vector<DealerSummary> dealers() = 0;
  // Only a dealer with nothing of its own goes; holdings says what it has.
  virtual DealerRemoval removeDealer(const QString& code, DealerHoldings& holdings, const AuditEntry& note) = 0;

  // All or nothing, in one transaction: each printer becomes its dealer's
  // (replacing whatever it had), seen or not; note gives one entry per
  // dealer.  An IBFM appears at most once.
  virtual AssignResult assign(const std::vector<Assignment>& assignments, qint64 nowMs, const CountedNote& note) = 0;
  // The printers that had a dealer, counted by that dealer; the others are
  // left as they are.
  virtual QHash<QString, qint64> unassign(const QStringList& ibfms, const CountedNote& note) = 0;

  // The new rule's id in rule.id.  Duplicate: a rule for that prefix or PIB
  // exists already (its id in rule.id).
  virtual RuleAdding addRule(DealerRule& rule, const AuditEntry& note) = 0;
  // By id.
  virtual std::vector<DealerRule> rules() = 0;
  // The dealer of the rule removed, or nothing when there is no such rule.
  // note's dealer is set to it.
  virtual std::optional<QString> removeRule(qint64 id, AuditEntry note) = 0;

  // An entry that goes with no change: an action that was refused.
  virtual void writeAlone(const AuditEntry& entry) = 0;
};

}  // namespace pralix::desk
