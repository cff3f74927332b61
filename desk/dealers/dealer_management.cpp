/*
 * Carries out the dealer actions for either front end against a DealerStore, with an injected
 * clock for timestamps. Every public action first calls refusal, which lets only Role::Admin
 * through and otherwise writes a lone "refused" audit entry naming what was tried. Then the inputs
 * are checked with the dealer_input rules, and only after that does the store make the change
 * along with the audit entries built by note. Each result comes back as a DealerOutcome, whose
 * status the front end acts on and whose message is its one line.
 */
#include "dealers/dealer_management.h"

#include "dealers/dealer_actions.h"
#include "dealers/dealer_input.h"
#include "store/audit_actions.h"

namespace pralix::desk {
namespace {

DealerOutcome With(DealerStatus status, const QString& message, const QString& dealer = QString()) {
  DealerOutcome outcome;
  outcome.status = status;
  outcome.message = message;
  outcome.dealer = dealer;
  return outcome;
}

// The singular is used only for exactly 1, so 0 gives "0 printers" and 1 gives "1 printer".
QString Counted(qint64 count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// "dealer-added ACME": an action and what it named, as a refusal records it.
QString Tried(const char* action, const QString& what) { return QString::fromLatin1(action) + QLatin1Char(' ') + what; }

QString RuleWord(RuleKind kind) { return kind == RuleKind::Pib ? QStringLiteral("pib") : QStringLiteral("ibfm-prefix"); }

}  // namespace

QString PrintersText(qint64 count) { return Counted(count, "printer", "printers"); }

// Stamps the entry with the clock at the moment of the call and records the actor's name and
// address; the store writes it in the same transaction as the change.
AuditEntry DealerManagement::note(const DealerActor& actor, const char* action, const QString& dealer,
                                  const QString& detail) const {
  return AuditEntry{now_(), actor.name, dealer, QString::fromLatin1(action), actor.address, detail};
}

// Admins pass without any write. For anyone else the refusal is written before any value is
// checked, so even a malformed request from a non-admin leaves an entry.
std::optional<DealerOutcome> DealerManagement::refusal(const DealerActor& actor, const QString& tried) {
  if (actor.scope.role == Role::Admin) return std::nullopt;
  // Kept under the actor's own dealer, as every refusal is.
  store_.writeAlone(note(actor, audit::kRefused, actor.scope.dealer, tried));
  return With(DealerStatus::Refused, QStringLiteral("only the maker's admins manage dealers; nothing changed"));
}

bool DealerManagement::refuses(const DealerActor& actor, const QString& tried) { return refusal(actor, tried).has_value(); }

std::optional<DealersOverview> DealerManagement::overview(const DealerActor& actor) {
  if (refusal(actor, Tried("view", QStringLiteral("/dealers")))) return std::nullopt;
  return DealersOverview{store_.dealers(), store_.rules()};
}

DealerOutcome DealerManagement::addDealer(const DealerActor& actor, const QString& code, const QString& name) {
  // The unchecked code goes through Shown before it enters the refusal's detail, so hidden
  // characters keep the entry to one line.
  if (auto refused = refusal(actor, Tried(audit::kDealerAdded, Shown(code)))) return *refused;
  QString problem = DealerCodeProblem(code);
  // The name is checked only once the code passes, so the message gives just the first problem.
  if (problem.isEmpty()) problem = DealerNameProblem(name);
  if (!problem.isEmpty()) return With(DealerStatus::Invalid, problem + QStringLiteral("; no dealer added"));
  // False from the store means the code was taken. The note is built before the call, but the
  // store writes it only with the dealer.
  if (!store_.addDealer(code, name, now_(), note(actor, audit::kDealerAdded, code, name)))
    return With(DealerStatus::Exists, QStringLiteral("a dealer %1 exists already").arg(code), code);
  return With(DealerStatus::Done, QStringLiteral("added dealer %1").arg(code), code);
}

DealerOutcome DealerManagement::removeDealer(const DealerActor& actor, const QString& code) {
  if (auto refused = refusal(actor, Tried(audit::kDealerRemoved, Shown(code)))) return *refused;
  const QString problem = DealerCodeProblem(code);
  if (!problem.isEmpty()) return With(DealerStatus::Invalid, problem);
  // The outcome exists before the store call because the store fills outcome.holdings in place,
  // and on HoldsSome those counts make up the message.
  DealerOutcome outcome = With(DealerStatus::Done, QStringLiteral("removed dealer %1").arg(code), code);
  switch (store_.removeDealer(code, outcome.holdings, note(actor, audit::kDealerRemoved, code, code))) {
    case DealerRemoval::NoSuchDealer: return With(DealerStatus::NoSuchDealer, QStringLiteral("no dealer %1").arg(code), code);
    case DealerRemoval::HoldsSome:
      outcome.status = DealerStatus::HoldsSome;
      // With 2 printers and 1 user this reads "dealer ACME still has 2 printers, 1 user, 0 tokens
      // and 0 rules; nothing removed". %6 stays empty unless there are alert channels.
      outcome.message = QStringLiteral("dealer %1 still has %2, %3, %4 and %5%6; nothing removed")
                            .arg(code, Counted(outcome.holdings.printers, "printer", "printers"),
                                 Counted(outcome.holdings.users, "user", "users"),
                                 Counted(outcome.holdings.tokens, "token", "tokens"),
                                 Counted(outcome.holdings.rules, "rule", "rules"),
                                 // Alert channels are named only where there are some.
                                 outcome.holdings.channels == 0
                                     ? QString()
                                     : QStringLiteral(" and ") +
                                           Counted(outcome.holdings.channels, "alert channel", "alert channels"));
      return outcome;
    case DealerRemoval::Removed: break;
  }
  return outcome;
}

DealerOutcome DealerManagement::assign(const DealerActor& actor, const AssignmentList& list, bool byLine) {
  if (auto refused = refusal(actor, Tried(audit::kPrintersAssigned, PrintersText(qint64(list.assignments.size())))))
    return *refused;
  if (!list.ok()) return With(DealerStatus::Invalid, list.error + QStringLiteral("; nothing assigned"));
  if (list.assignments.empty()) return With(DealerStatus::Invalid, QStringLiteral("no printer named; nothing assigned"));
  // The store takes all assignments or none. The callback makes one entry per dealer with that
  // dealer's count, so 3 printers to ACME and 1 to BETA give "3 printers" and "1 printer".
  const AssignResult result = store_.assign(list.assignments, now_(), [&](const QString& dealer, qint64 printers) {
    return note(actor, audit::kPrintersAssigned, dealer, PrintersText(printers));
  });
  if (result.unknownDealerAt) {
    const std::size_t at = *result.unknownDealerAt;
    const QString where = byLine ? QStringLiteral("line %1: ").arg(list.lines[at]) : QString();
    return With(DealerStatus::NoSuchDealer,
                QStringLiteral("%1no dealer %2; nothing assigned").arg(where, list.assignments[at].dealer),
                list.assignments[at].dealer);
  }
  DealerOutcome outcome = With(DealerStatus::Done, QString());
  outcome.printers = qint64(list.assignments.size());
  outcome.dealersConcerned = result.printersByDealer.size();
  // Only with a single dealer is outcome.dealer set and named; otherwise the message reads "to 3
  // dealers".
  if (outcome.dealersConcerned == 1) outcome.dealer = result.printersByDealer.begin().key();
  outcome.message = QStringLiteral("assigned %1 to %2")
                        .arg(PrintersText(outcome.printers),
                             outcome.dealersConcerned == 1 ? outcome.dealer
                                                           : QStringLiteral("%1 dealers").arg(outcome.dealersConcerned));
  return outcome;
}

DealerOutcome DealerManagement::unassign(const DealerActor& actor, const QStringList& given) {
  if (auto refused = refusal(actor, Tried(audit::kPrintersUnassigned, PrintersText(given.size())))) return *refused;
  QStringList ibfms;
  for (const QString& ibfm : given) {
    const QString problem = IbfmProblem(ibfm);
    if (!problem.isEmpty()) return With(DealerStatus::Invalid, problem + QStringLiteral("; nothing unassigned"));
    // Duplicates are dropped in first-seen order, so "A1 A1 B2" goes to the store as two IBFMs.
    // One invalid name stops everything before the store is called.
    if (!ibfms.contains(ibfm)) ibfms += ibfm;
  }
  if (ibfms.isEmpty()) return With(DealerStatus::Invalid, QStringLiteral("no printer named; nothing unassigned"));
  const QHash<QString, qint64> removed = store_.unassign(ibfms, [&](const QString& dealer, qint64 printers) {
    return note(actor, audit::kPrintersUnassigned, dealer, PrintersText(printers));
  });
  DealerOutcome outcome = With(DealerStatus::Done, QString());
  // The store counts only the printers that had a dealer. The gap to the deduplicated list is
  // reported, so 3 named and 2 removed gives "unassigned 2 printers; 1 had no dealer".
  for (const qint64 printers : removed) outcome.printers += printers;
  outcome.message = QStringLiteral("unassigned %1").arg(PrintersText(outcome.printers));
  if (outcome.printers < ibfms.size())
    outcome.message += QStringLiteral("; %1 had no dealer").arg(ibfms.size() - outcome.printers);
  return outcome;
}

DealerOutcome DealerManagement::addRule(const DealerActor& actor, const QString& dealer, RuleKind kind, const QString& key) {
  // The same text, such as "pib X1", serves the refusal, the audit entry and the duplicate
  // message. The key goes through Shown because it is not yet checked.
  const QString what = RuleWord(kind) + QLatin1Char(' ') + Shown(key);
  if (auto refused = refusal(actor, Tried(audit::kRuleAdded, Shown(dealer) + QLatin1Char(' ') + what))) return *refused;
  QString problem = DealerCodeProblem(dealer);
  if (problem.isEmpty())
    problem = RuleKeyProblem(kind == RuleKind::Pib ? QStringLiteral("a PIB") : QStringLiteral("an IBFM prefix"), key);
  if (!problem.isEmpty()) return With(DealerStatus::Invalid, problem + QStringLiteral("; no rule added"));
  DealerRule rule;
  rule.dealer = dealer;
  (kind == RuleKind::Pib ? rule.pib : rule.ibfmPrefix) = key;
  rule.createdMs = now_();
  DealerOutcome outcome = With(DealerStatus::Done, QString(), dealer);
  // The store writes the new or existing rule's id into rule.id, so ruleId is set for both Added
  // and Duplicate. NoSuchDealer returns before that.
  switch (store_.addRule(rule, note(actor, audit::kRuleAdded, dealer, what))) {
    case RuleAdding::NoSuchDealer:
      return With(DealerStatus::NoSuchDealer, QStringLiteral("no dealer %1; no rule added").arg(dealer), dealer);
    case RuleAdding::Duplicate:
      outcome.status = DealerStatus::DuplicateRule;
      outcome.message = QStringLiteral("rule %1 is for %2 already; no rule added").arg(rule.id).arg(what);
      break;
    case RuleAdding::Added: outcome.message = QStringLiteral("added rule %1").arg(rule.id); break;
  }
  outcome.ruleId = rule.id;
  return outcome;
}

DealerOutcome DealerManagement::removeRule(const DealerActor& actor, qint64 id) {
  const QString what = QStringLiteral("rule %1").arg(id);
  if (auto refused = refusal(actor, Tried(audit::kRuleRemoved, what))) return *refused;
  // The note leaves with no dealer because only the store learns whose rule it was, and it fills
  // that in.
  const std::optional<QString> dealer = store_.removeRule(id, note(actor, audit::kRuleRemoved, QString(), what));
  if (!dealer) return With(DealerStatus::NoSuchRule, QStringLiteral("no %1").arg(what));
  DealerOutcome outcome = With(DealerStatus::Done, QStringLiteral("removed %1").arg(what), *dealer);
  outcome.ruleId = id;
  return outcome;
}

}  // namespace pralix::desk
