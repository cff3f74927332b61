// "dealer": the dealers, the printers that are theirs and the rules for
// printers not seen yet.  Exit status 0 done; 1 refused (an unknown dealer,
// a bad line of a file) or the database failed; 2 a usage error.  Every
// change leaves an audit entry by "cli".

#include <QDateTime>
#include <QFile>

#include "cli/command_database.h"
#include "cli/desk_commands.h"
#include "dealers/assignment_list.h"
#include "dealers/dealer_input.h"
#include "dealers/dealer_listing.h"
#include "dealers/dealer_management.h"
#include "dealers/open_dealer_store.h"
#include "store/desk_store.h"

namespace pralix::desk {
namespace {

// Passed as a function to DealerManagement below, so it can read the time whenever it needs it
// rather than once.
qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

const QString kJsonOption = QStringLiteral("--json");
const QString kFromOption = QStringLiteral("--from");
const QString kPrefixOption = QStringLiteral("--ibfm-prefix");
const QString kPibOption = QStringLiteral("--pib");

// The actor passed to every DealerManagement call in this file.
DealerActor Cli() { return DealerActor::commandLine(); }

// Opens the dealer store and runs action with the actions on it, as the
// command line's admin; a failing database is one line and exit 1.
int WithDealers(const CommandCall& call, Opening opening, const std::function<int(DealerManagement&)>& action) {
  int status = 0;
  const std::optional<DatabaseUrl> url = CommandDatabase(call, opening, status);
  if (!url) return status;
  try {
    const std::unique_ptr<DealerStore> store = OpenDealerStore(*url, NowMs());
    DealerManagement dealers(*store, NowMs);
    // The action's return value is the exit status.
    return action(dealers);
  } catch (const StoreFailure& failure) {
    return Refuse(call.console, failure.message());
  }
}

// The outcome's line: on standard output when done, else refused.
int Told(const CommandCall& call, const DealerOutcome& outcome) {
  if (!outcome.done()) return Refuse(call.console, outcome.message);
  call.console.out << outcome.message << Qt::endl;
  return 0;
}


int AddDealer(const CommandCall& call) {
  // Indexing relies on the row's fixed count of exactly two arguments.
  const QString code = call.arguments.positional.at(0);
  const QString name = call.arguments.positional.at(1);
  // A code or name that will not do is refused before the database is opened.
  QString problem = DealerCodeProblem(code);
  // The name is checked only when the code passes, so at most one problem is reported.
  if (problem.isEmpty()) problem = DealerNameProblem(name);
  if (!problem.isEmpty()) return Refuse(call.console, problem + QStringLiteral("; no dealer added"));
  return WithDealers(call, Opening::MayCreate,
                     [&](DealerManagement& dealers) { return Told(call, dealers.addDealer(Cli(), code, name)); });
}

int ListDealers(const CommandCall& call) {
  return WithDealers(call, Opening::Existing, [&](DealerManagement& dealers) {
    const std::vector<DealerSummary> list = dealers.overview(Cli())->dealers;
    if (call.arguments.has(kJsonOption)) call.console.out << DealersJson(list);
    else call.console.out << DealersTable(list);
    return 0;
  });
}

int RemoveDealer(const CommandCall& call) {
  const QString code = call.arguments.positional.at(0);
  // Checked before opening, so a malformed code is refused without touching the database.
  const QString problem = DealerCodeProblem(code);
  if (!problem.isEmpty()) return Refuse(call.console, problem);
  return WithDealers(call, Opening::Existing,
                     [&](DealerManagement& dealers) { return Told(call, dealers.removeDealer(Cli(), code)); });
}

// The list to assign, read from --from FILE or the arguments; nothing and
// the exit status when it cannot be had.
std::optional<AssignmentList> ListToAssign(const CommandCall& call, int& status) {
  // Without --from, AssignProblem has already ensured at least two arguments: the dealer code,
  // then the IBFMs.
  if (!call.arguments.has(kFromOption))
    return AssignmentsFromArguments(call.arguments.positional.at(0), call.arguments.positional.mid(1));
  const QString path = call.arguments.value(kFromOption);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    status = Refuse(call.console, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return std::nullopt;
  }
  const QByteArray bytes = file.readAll();
  // A read can fail after a successful open, so the error is checked again once everything has
  // been read.
  if (file.error() != QFileDevice::NoError) {
    status = Refuse(call.console, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return std::nullopt;
  }
  AssignmentList list = AssignmentsFromFile(bytes);
  // A list that parses but names no printer is made an error, so the command refuses rather than
  // reporting an empty assignment.
  if (list.ok() && list.assignments.empty()) list.error = QStringLiteral("%1 names no printer").arg(path);
  return list;
}

int AssignPrinters(const CommandCall& call) {
  int status = 0;
  const std::optional<AssignmentList> list = ListToAssign(call, status);
  if (!list) return status;
  // An unparsable list refuses the whole assignment before the database is opened.
  if (!list->ok()) return Refuse(call.console, list->error + QStringLiteral("; nothing assigned"));
  return WithDealers(call, Opening::Existing, [&](DealerManagement& dealers) {
    // The third argument tells assign whether the list came from a file.
    return Told(call, dealers.assign(Cli(), *list, call.arguments.has(kFromOption)));
  });
}

// The row allows any argument count, so this check carries the real rule: either --from with no
// arguments, or no --from with a code and at least one IBFM.
QString AssignProblem(const CommandArguments& arguments) {
  if (arguments.has(kFromOption))
    return arguments.positional.isEmpty() ? QString()
                                          : QStringLiteral("dealer assign takes CODE IBFM... or --from FILE, not both");
  if (arguments.positional.size() < 2) return QStringLiteral("dealer assign needs CODE IBFM... or --from FILE");
  return QString();
}

int UnassignPrinters(const CommandCall& call) {
  // Every IBFM is checked first, and the first bad one refuses the lot without opening the
  // database.
  for (const QString& ibfm : call.arguments.positional) {
    const QString problem = IbfmProblem(ibfm);
    if (!problem.isEmpty()) return Refuse(call.console, problem + QStringLiteral("; nothing unassigned"));
  }
  return WithDealers(call, Opening::Existing, [&](DealerManagement& dealers) {
    return Told(call, dealers.unassign(Cli(), call.arguments.positional));
  });
}

QString RuleProblem(const CommandArguments& arguments) {
  // Equal presence means both options or neither, and each is refused; exactly one of them passes.
  if (arguments.has(kPrefixOption) == arguments.has(kPibOption))
    return QStringLiteral("dealer rule add needs either --ibfm-prefix PREFIX or --pib PIB");
  return QString();
}

int AddRule(const CommandCall& call) {
  const QString dealer = call.arguments.positional.at(0);
  // Only one option is present after RuleProblem, so byPib picks both the value to read and the
  // rule kind.
  const bool byPib = call.arguments.has(kPibOption);
  const QString key = call.arguments.value(byPib ? kPibOption : kPrefixOption);
  return WithDealers(call, Opening::Existing, [&](DealerManagement& dealers) {
    return Told(call, dealers.addRule(Cli(), dealer, byPib ? RuleKind::Pib : RuleKind::IbfmPrefix, key));
  });
}

int ListRules(const CommandCall& call) {
  return WithDealers(call, Opening::Existing, [&](DealerManagement& dealers) {
    const std::vector<DealerRule> rules = dealers.overview(Cli())->rules;
    if (call.arguments.has(kJsonOption)) call.console.out << RulesJson(rules);
    else call.console.out << RulesTable(rules);
    return 0;
  });
}

std::optional<qint64> RuleId(const QString& text) {
  bool ok = false;
  const qint64 id = text.toLongLong(&ok);
  // Accepts only positive decimal integers: "12" gives 12, while "0", "-3", "+3" and "x" give
  // nothing. The '+' test refuses a leading plus sign even where the number would parse.
  if (!ok || id <= 0 || text.startsWith(QLatin1Char('+'))) return std::nullopt;
  return id;
}

int RemoveRule(const CommandCall& call) {
  // The dereference relies on the row's check, which refuses any ID that RuleId rejects.
  const qint64 id = *RuleId(call.arguments.positional.at(0));
  return WithDealers(call, Opening::Existing,
                     [&](DealerManagement& dealers) { return Told(call, dealers.removeRule(Cli(), id)); });
}

// Fills only the fields most rows share; callers set synopsis, description or check afterwards
// where needed.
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
  // One flag spec, reused by both list rows.
  const OptionSpec json = Flag(kJsonOption);

  // A row without run only describes the group; its words are the prefix of the rows that follow
  // it.
  CommandRow group;
  group.words = QStringLiteral("dealer");
  group.summary = QStringLiteral("dealers, the printers that are theirs and rules for new printers");
  group.description = QStringLiteral(
      "The dealers (service centres) and the printers that are theirs.  CODE: 2 to 16\n"
      "of A-Z, 0-9 and -; an IBFM: 1 to 32 letters and digits.  A printer may be\n"
      "assigned before its first record.  remove is refused while the dealer has\n"
      "printers, users, tokens or rules.  Every change is written to the audit log.\n");

  // A minimum of 0 and no maximum leave the count to AssignProblem, since --from replaces the
  // arguments.
  CommandRow assign = Row(QStringLiteral("dealer assign"), QStringLiteral("CODE IBFM..."), 0, kAny,
                          {Valued(kFromOption, QStringLiteral("FILE"), QStringLiteral("lines IBFM;DEALER")), DatabaseOption()},
                          AssignPrinters);
  // Written out to show the two alternative forms of the command.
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

  // Both options are listed as optional, and RuleProblem enforces that exactly one is given.
  CommandRow addRule = Row(QStringLiteral("dealer rule add"), QStringLiteral("CODE"), 1, 1,
                           {Valued(kPrefixOption, QStringLiteral("PREFIX"), QStringLiteral("printers whose IBFM starts so")),
                            Valued(kPibOption, QStringLiteral("PIB"), QStringLiteral("printers of the taxpayer with this PIB")),
                            DatabaseOption()},
                           AddRule);
  addRule.synopsis = QStringLiteral("dealer rule add CODE --ibfm-prefix PREFIX | --pib PIB [--database URL]");
  addRule.check = RuleProblem;

  CommandRow removeRule = Row(QStringLiteral("dealer rule remove"), QStringLiteral("ID"), 1, 1, {DatabaseOption()}, RemoveRule);
  removeRule.check = [](const CommandArguments& arguments) {
    // value(0) gives an empty string when no argument is present, so the check never indexes past
    // the end.
    return RuleId(arguments.positional.value(0)) ? QString()
                                                 : QStringLiteral("a rule's ID is a number, not \"%1\"").arg(Shown(arguments.positional.value(0)));
  };

  // Each group row comes before the rows that extend its words.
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
