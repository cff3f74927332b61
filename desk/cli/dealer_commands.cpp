// "dealer": the dealers, the printers that are theirs and the rules for
// printers not seen yet.  Exit status 0 done; 1 refused (an unknown dealer,
// a bad line of a file) or the database failed; 2 a usage error.  Every
// change leaves an audit entry by "cli".

#include <QDateTime>
#include <QFile>

#include "cli/command_database.h"
#include "cli/desk_commands.h"
#include "dealers/assignment_list.h"
#include "dealers/dealer_actions.h"
#include "dealers/dealer_input.h"
#include "dealers/dealer_listing.h"
#include "dealers/open_dealer_store.h"
#include "store/desk_store.h"

namespace pralix::desk {
namespace {

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

const QString kJsonOption = QStringLiteral("--json");
const QString kFromOption = QStringLiteral("--from");
const QString kPrefixOption = QStringLiteral("--ibfm-prefix");
const QString kPibOption = QStringLiteral("--pib");

QString Printers(qint64 count) {
  return count == 1 ? QStringLiteral("1 printer") : QStringLiteral("%1 printers").arg(count);
}

AuditEntry CliNote(const char* action, const QString& dealer, const QString& detail) {
  return AuditEntry{NowMs(), QStringLiteral("cli"), dealer, QString::fromLatin1(action), QString(), detail};
}

CountedNote CountedCliNote(const char* action) {
  return [action](const QString& dealer, qint64 printers) { return CliNote(action, dealer, Printers(printers)); };
}

// Opens the dealer store and runs action on it; a failing database is one
// line and exit 1.
int WithDealers(const CommandCall& call, Opening opening, const std::function<int(DealerStore&)>& action) {
  int status = 0;
  const std::optional<DatabaseUrl> url = CommandDatabase(call, opening, status);
  if (!url) return status;
  try {
    const std::unique_ptr<DealerStore> store = OpenDealerStore(*url, NowMs());
    return action(*store);
  } catch (const StoreFailure& failure) {
    return Refuse(call.console, failure.message());
  }
}

int AddDealer(const CommandCall& call) {
  const QString code = call.arguments.positional.at(0);
  const QString name = call.arguments.positional.at(1);
  QString problem = DealerCodeProblem(code);
  if (problem.isEmpty()) problem = DealerNameProblem(name);
  if (!problem.isEmpty()) return Refuse(call.console, problem + QStringLiteral("; no dealer added"));
  return WithDealers(call, Opening::MayCreate, [&](DealerStore& store) {
    if (!store.addDealer(code, name, NowMs(), CliNote(audit::kDealerAdded, code, name)))
      return Refuse(call.console, QStringLiteral("a dealer %1 exists already").arg(code));
    call.console.out << "added dealer " << code << Qt::endl;
    return 0;
  });
}

int ListDealers(const CommandCall& call) {
  return WithDealers(call, Opening::Existing, [&](DealerStore& store) {
    const std::vector<DealerSummary> dealers = store.dealers();
    if (call.arguments.has(kJsonOption)) call.console.out << DealersJson(dealers);
    else call.console.out << DealersTable(dealers);
    return 0;
  });
}

QString Counted(qint64 count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

int RemoveDealer(const CommandCall& call) {
  const QString code = call.arguments.positional.at(0);
  const QString problem = DealerCodeProblem(code);
  if (!problem.isEmpty()) return Refuse(call.console, problem);
  return WithDealers(call, Opening::Existing, [&](DealerStore& store) {
    DealerHoldings holdings;
    switch (store.removeDealer(code, holdings, CliNote(audit::kDealerRemoved, code, code))) {
      case DealerRemoval::NoSuchDealer: return Refuse(call.console, QStringLiteral("no dealer %1").arg(code));
      case DealerRemoval::HoldsSome:
        return Refuse(call.console, QStringLiteral("dealer %1 still has %2, %3, %4 and %5; nothing removed")
                                        .arg(code, Counted(holdings.printers, "printer", "printers"),
                                             Counted(holdings.users, "user", "users"),
                                             Counted(holdings.tokens, "token", "tokens"),
                                             Counted(holdings.rules, "rule", "rules")));
      case DealerRemoval::Removed: break;
    }
    call.console.out << "removed dealer " << code << Qt::endl;
    return 0;
  });
}

// The list to assign, read from --from FILE or the arguments; nothing and
// the exit status when it cannot be had.
std::optional<AssignmentList> ListToAssign(const CommandCall& call, int& status) {
  if (!call.arguments.has(kFromOption))
    return AssignmentsFromArguments(call.arguments.positional.at(0), call.arguments.positional.mid(1));
  const QString path = call.arguments.value(kFromOption);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    status = Refuse(call.console, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return std::nullopt;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    status = Refuse(call.console, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return std::nullopt;
  }
  AssignmentList list = AssignmentsFromFile(bytes);
  if (list.ok() && list.assignments.empty()) list.error = QStringLiteral("%1 names no printer").arg(path);
  return list;
}

int AssignPrinters(const CommandCall& call) {
  int status = 0;
  const std::optional<AssignmentList> list = ListToAssign(call, status);
  if (!list) return status;
  if (!list->ok()) return Refuse(call.console, list->error + QStringLiteral("; nothing assigned"));
  return WithDealers(call, Opening::Existing, [&](DealerStore& store) {
    const AssignResult result = store.assign(list->assignments, NowMs(), CountedCliNote(audit::kPrintersAssigned));
    if (result.unknownDealerAt) {
      const std::size_t at = *result.unknownDealerAt;
      const QString where = call.arguments.has(kFromOption) ? QStringLiteral("line %1: ").arg(list->lines[at]) : QString();
      return Refuse(call.console,
                    QStringLiteral("%1no dealer %2; nothing assigned").arg(where, list->assignments[at].dealer));
    }
    call.console.out << "assigned " << Printers(qint64(list->assignments.size()));
    if (result.printersByDealer.size() == 1) call.console.out << " to " << result.printersByDealer.begin().key();
    else call.console.out << " to " << result.printersByDealer.size() << " dealers";
    call.console.out << Qt::endl;
    return 0;
  });
}

QString AssignProblem(const CommandArguments& arguments) {
  if (arguments.has(kFromOption))
    return arguments.positional.isEmpty() ? QString()
                                          : QStringLiteral("dealer assign takes CODE IBFM... or --from FILE, not both");
  if (arguments.positional.size() < 2) return QStringLiteral("dealer assign needs CODE IBFM... or --from FILE");
  return QString();
}

int UnassignPrinters(const CommandCall& call) {
  QStringList ibfms;
  for (const QString& ibfm : call.arguments.positional) {
    const QString problem = IbfmProblem(ibfm);
    if (!problem.isEmpty()) return Refuse(call.console, problem + QStringLiteral("; nothing unassigned"));
    if (!ibfms.contains(ibfm)) ibfms += ibfm;
  }
  return WithDealers(call, Opening::Existing, [&](DealerStore& store) {
    const QHash<QString, qint64> removed = store.unassign(ibfms, CountedCliNote(audit::kPrintersUnassigned));
    qint64 count = 0;
    for (const qint64 printers : removed) count += printers;
    call.console.out << "unassigned " << Printers(count);
    if (count < ibfms.size()) call.console.out << "; " << (ibfms.size() - count) << " had no dealer";
    call.console.out << Qt::endl;
    return 0;
  });
}

QString RuleProblem(const CommandArguments& arguments) {
  if (arguments.has(kPrefixOption) == arguments.has(kPibOption))
    return QStringLiteral("dealer rule add needs either --ibfm-prefix PREFIX or --pib PIB");
  return QString();
}

int AddRule(const CommandCall& call) {
  DealerRule rule;
  rule.dealer = call.arguments.positional.at(0);
  rule.ibfmPrefix = call.arguments.value(kPrefixOption);
  rule.pib = call.arguments.value(kPibOption);
  rule.createdMs = NowMs();
  const bool byPib = call.arguments.has(kPibOption);
  const QString what = byPib ? QStringLiteral("pib") : QStringLiteral("ibfm-prefix");
  const QString key = byPib ? rule.pib : rule.ibfmPrefix;
  QString problem = DealerCodeProblem(rule.dealer);
  if (problem.isEmpty()) problem = RuleKeyProblem(byPib ? QStringLiteral("a PIB") : QStringLiteral("an IBFM prefix"), key);
  if (!problem.isEmpty()) return Refuse(call.console, problem + QStringLiteral("; no rule added"));
  return WithDealers(call, Opening::Existing, [&](DealerStore& store) {
    switch (store.addRule(rule, CliNote(audit::kRuleAdded, rule.dealer, what + QLatin1Char(' ') + key))) {
      case RuleAdding::NoSuchDealer: return Refuse(call.console, QStringLiteral("no dealer %1; no rule added").arg(rule.dealer));
      case RuleAdding::Duplicate:
        return Refuse(call.console, QStringLiteral("rule %1 is for %2 %3 already; no rule added").arg(rule.id).arg(what, key));
      case RuleAdding::Added: break;
    }
    call.console.out << "added rule " << rule.id << Qt::endl;
    return 0;
  });
}

int ListRules(const CommandCall& call) {
  return WithDealers(call, Opening::Existing, [&](DealerStore& store) {
    const std::vector<DealerRule> rules = store.rules();
    if (call.arguments.has(kJsonOption)) call.console.out << RulesJson(rules);
    else call.console.out << RulesTable(rules);
    return 0;
  });
}

std::optional<qint64> RuleId(const QString& text) {
  bool ok = false;
  const qint64 id = text.toLongLong(&ok);
  if (!ok || id <= 0 || text.startsWith(QLatin1Char('+'))) return std::nullopt;
  return id;
}

int RemoveRule(const CommandCall& call) {
  const qint64 id = *RuleId(call.arguments.positional.at(0));
  return WithDealers(call, Opening::Existing, [&](DealerStore& store) {
    if (!store.removeRule(id, CliNote(audit::kRuleRemoved, QString(), QStringLiteral("rule %1").arg(id))))
      return Refuse(call.console, QStringLiteral("no rule %1").arg(id));
    call.console.out << "removed rule " << id << Qt::endl;
    return 0;
  });
}

CommandRow Row(const QString& words, const QString& arguments, int minArguments, int maxArguments,
               std::vector<OptionSpec> options, CommandRun run) {
  CommandRow row;
  row.words = words;
  row.arguments = arguments;
  row.minArguments = minArguments;
  row.maxArguments = maxArguments;
  row.options = std::move(options);
  row.run = std::move(run);
  return row;
}

}  // namespace

CommandTable DealerCommands() {
  constexpr int kAny = CommandRow::kAnyCount;
  const OptionSpec json = Flag(kJsonOption);

  CommandRow group;
  group.words = QStringLiteral("dealer");
  group.summary = QStringLiteral("dealers, the printers that are theirs and rules for new printers");
  group.description = QStringLiteral(
      "The dealers (service centres) and the printers that are theirs.  CODE: 2 to 16\n"
      "of A-Z, 0-9 and -; an IBFM: 1 to 32 letters and digits.  A printer may be\n"
      "assigned before its first record.  remove is refused while the dealer has\n"
      "printers, users, tokens or rules.  Every change is written to the audit log.\n");

  CommandRow assign = Row(QStringLiteral("dealer assign"), QStringLiteral("CODE IBFM..."), 0, kAny,
                          {Valued(kFromOption, QStringLiteral("FILE"), QStringLiteral("lines IBFM;DEALER")), DatabaseOption()},
                          AssignPrinters);
  assign.synopsis = QStringLiteral("dealer assign CODE IBFM... | --from FILE [--database URL]");
  assign.description = QStringLiteral(
      "Gives the printers to the dealer, in place of the one they had.  --from FILE\n"
      "reads lines IBFM;DEALER (UTF-8, CRLF too; an optional first line ibfm;dealer;\n"
      "empty lines skipped) and assigns all of them, or none when one line is bad.\n");
  assign.check = AssignProblem;

  CommandRow rules;
  rules.words = QStringLiteral("dealer rule");
  rules.description = QStringLiteral(
      "Rules for printers not seen yet: a printer whose first record arrives\n"
      "unassigned takes the dealer of the rule that matches it, a PIB rule before\n"
      "a prefix rule, the longest prefix first.  A rule never moves a printer seen\n"
      "before it was added, and an assignment always wins over a rule.\n");

  CommandRow addRule = Row(QStringLiteral("dealer rule add"), QStringLiteral("CODE"), 1, 1,
                           {Valued(kPrefixOption, QStringLiteral("PREFIX"), QStringLiteral("printers whose IBFM starts so")),
                            Valued(kPibOption, QStringLiteral("PIB"), QStringLiteral("printers of the taxpayer with this PIB")),
                            DatabaseOption()},
                           AddRule);
  addRule.synopsis = QStringLiteral("dealer rule add CODE --ibfm-prefix PREFIX | --pib PIB [--database URL]");
  addRule.check = RuleProblem;

  CommandRow removeRule = Row(QStringLiteral("dealer rule remove"), QStringLiteral("ID"), 1, 1, {DatabaseOption()}, RemoveRule);
  removeRule.check = [](const CommandArguments& arguments) {
    return RuleId(arguments.positional.value(0)) ? QString()
                                                 : QStringLiteral("a rule's ID is a number, not \"%1\"").arg(Shown(arguments.positional.value(0)));
  };

  return {
      group,
      Row(QStringLiteral("dealer add"), QStringLiteral("CODE NAME"), 2, 2, {DatabaseOption()}, AddDealer),
      Row(QStringLiteral("dealer list"), QString(), 0, 0, {json, DatabaseOption()}, ListDealers),
      Row(QStringLiteral("dealer remove"), QStringLiteral("CODE"), 1, 1, {DatabaseOption()}, RemoveDealer),
      assign,
      Row(QStringLiteral("dealer unassign"), QStringLiteral("IBFM..."), 1, kAny, {DatabaseOption()}, UnassignPrinters),
      rules,
      addRule,
      Row(QStringLiteral("dealer rule list"), QString(), 0, 0, {json, DatabaseOption()}, ListRules),
      removeRule,
  };
}

}  // namespace pralix::desk
