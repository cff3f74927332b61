/*
 * Serves /dealers. handle builds the actor from the audit trail, opens the dealer store if none is
 * held, wraps it in a DealerManagement for this one request and passes everything to act. act
 * turns a POST's action field into one DealerManagement call and makes a notice or an error from
 * the outcome. render then reads the overview again, so the page shown after an action reflects
 * what the store now holds. A StoreFailure drops the kept store and answers 503, and every refusal
 * ends in the same 403 page without the list.
 */
#include "pages/dealers_page.h"

#include "auth/cookies.h"
#include "dealers/assignment_list.h"
#include "dealers/open_dealer_store.h"
#include "pages/dealers_html.h"
#include "pages/html_text.h"
#include "pages/page_frame.h"
#include "records/posted_form.h"
#include "store/desk_store.h"

namespace pralix::desk {
namespace {

// The one 403 answer for a refused action, an unknown action or rule kind from a refused role, and
// an overview the actor may not read, so none of them shows any dealer data.
HttpAnswer NotYourRole(const Viewer& viewer) {
  return MessagePage(403, viewer, QStringLiteral("Vaša uloga ne upravlja servisima"),
                     QStringLiteral("Your role does not manage dealers"));
}

// Sets the status of the page shown again after an action that was not done. A bad form or an
// unknown dealer gives 400, a missing rule 404, and a clash with what already exists 409. The
// trailing 500 is reached only by a status value outside the listed cases.
int StatusFor(DealerStatus status) {
  switch (status) {
    case DealerStatus::Done: return 200;
    case DealerStatus::Invalid:
    case DealerStatus::NoSuchDealer: return 400;
    case DealerStatus::Refused: return 403;
    case DealerStatus::NoSuchRule: return 404;
    case DealerStatus::Exists:
    case DealerStatus::HoldsSome:
    case DealerStatus::DuplicateRule: return 409;
  }
  return 500;
}

// Why an action was not done; the English half is the command line's line.
QString ProblemHtml(const DealerOutcome& outcome) {
  // The Serbian half is chosen by status, and the English half is always the outcome's own
  // message. Invalid and any status not listed fall to the default.
  QString serbian;
  switch (outcome.status) {
    case DealerStatus::Exists: serbian = QStringLiteral("Servis %1 već postoji.").arg(outcome.dealer); break;
    case DealerStatus::NoSuchDealer: serbian = QStringLiteral("Nema servisa %1; ništa nije promenjeno.").arg(outcome.dealer); break;
    case DealerStatus::HoldsSome:
      serbian = QStringLiteral("Servis %1 još ima štampača: %2, korisnika: %3, tokena: %4, pravila: %5; ništa nije uklonjeno.")
                    .arg(outcome.dealer)
                    .arg(outcome.holdings.printers)
                    .arg(outcome.holdings.users)
                    .arg(outcome.holdings.tokens)
                    .arg(outcome.holdings.rules);
      // Channels are named only when the dealer holds some. The text goes in front of the first
      // ';', which in the template is the one after the rules count. For example, 2 printers, 0
      // users, 0 tokens, 1 rule and 3 channels reads "... pravila: 1, kanala za upozorenja: 3;
      // ništa nije uklonjeno."
      if (outcome.holdings.channels > 0)
        serbian.insert(serbian.indexOf(QLatin1Char(';')),
                       QStringLiteral(", kanala za upozorenja: %1").arg(outcome.holdings.channels));
      break;
    case DealerStatus::NoSuchRule: serbian = QStringLiteral("Nema takvog pravila."); break;
    case DealerStatus::DuplicateRule: serbian = QStringLiteral("Pravilo %1 to već pokriva; ništa nije dodato.").arg(outcome.ruleId); break;
    default: serbian = QStringLiteral("Neispravan unos; ništa nije promenjeno."); break;
  }
  return Bilingual(serbian, outcome.message);
}

// act calls this only for the six actions it recognises, so the final else can only be
// remove-rule.
QString DoneHtml(const QString& action, const DealerOutcome& outcome) {
  QString serbian;
  if (action == QLatin1String("add-dealer")) serbian = QStringLiteral("Dodat je servis %1.").arg(outcome.dealer);
  else if (action == QLatin1String("remove-dealer")) serbian = QStringLiteral("Servis %1 je uklonjen.").arg(outcome.dealer);
  else if (action == QLatin1String("assign")) serbian = QStringLiteral("Dodeljeno štampača: %1.").arg(outcome.printers);
  else if (action == QLatin1String("unassign")) serbian = QStringLiteral("Dodela je uklonjena štampačima: %1.").arg(outcome.printers);
  else if (action == QLatin1String("add-rule")) serbian = QStringLiteral("Dodato je pravilo %1.").arg(outcome.ruleId);
  else serbian = QStringLiteral("Pravilo %1 je uklonjeno.").arg(outcome.ruleId);
  return Bilingual(serbian, outcome.message);
}

// Splits on '\n' only. Each line is trimmed, which also drops a '\r' left by CRLF line ends, and
// blank lines are left out. Duplicates are kept, so "A\r\n\r\n B\r\n" gives ["A", "B"].
QStringList Lines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty()) lines += line.trimmed();
  return lines;
}

// What the assign form names: the lines typed for the dealer chosen, or a
// file of IBFM;CODE lines; never both, so that every line named has one
// number.
AssignmentList ListToAssign(const PostedForm& form) {
  const PostedField* file = form.field(QStringLiteral("file"));
  // An upload field that carries no bytes counts as no file, so an empty file input next to typed
  // lines still uses the lines.
  const bool hasFile = file && !file->bytes.isEmpty();
  const QString typed = form.text(QStringLiteral("ibfms"));
  AssignmentList list;
  // Both sources given is an error before either is parsed, so nothing from either is assigned.
  if (hasFile && !typed.trimmed().isEmpty()) {
    list.error = QStringLiteral("give the printers typed or as a file, not both");
    return list;
  }
  // With no file, the dealer picked in the form applies to every typed line. With a file, each
  // line names its own dealer, and the dealer field is not read.
  if (!hasFile) return AssignmentsFromLines(form.text(QStringLiteral("dealer")), typed);
  list = AssignmentsFromFile(file->bytes);
  // A file that parses but names nobody is made an error here. The typed path passes on whatever
  // AssignmentsFromLines returns.
  if (list.ok() && list.assignments.empty()) list.error = QStringLiteral("the file names no printer");
  return list;
}

// Accepts only a whole positive number: "42" gives 42, while "0", "-3", "12a" or an empty field
// give nullopt.
std::optional<qint64> RuleId(const QString& text) {
  bool ok = false;
  const qint64 id = text.toLongLong(&ok);
  return ok && id > 0 ? std::optional(id) : std::nullopt;
}

}  // namespace

// overview returns nothing for an actor it refuses. In that case the answer is 403 whatever status
// the caller asked for.
HttpAnswer DealersPage::render(int status, DealerManagement& dealers, const DealerActor& actor, const Viewer& viewer,
                               const QString& noticeHtml, const QString& errorHtml) {
  std::optional<DealersOverview> overview = dealers.overview(actor);
  if (!overview) return NotYourRole(viewer);
  return HtmlPage(status, QString::fromUtf8(kDealersTitle), viewer,
                  DealersPageMain({std::move(*overview), noticeHtml, errorHtml}, viewer));
}

HttpAnswer DealersPage::act(const HttpRequest& request, const Viewer& viewer, DealerManagement& dealers,
                            const DealerActor& actor) {
  // Anything but POST just shows the page. AddDealersPage registers only GET and POST.
  if (request.method != "POST") return render(200, dealers, actor, viewer, QString(), QString());
  // A request without a Content-Type header is read with an empty one rather than turned away
  // here. A form that ReadPostedForm cannot read ends the request with 400, before any action or
  // role check.
  const std::optional<PostedForm> form = ReadPostedForm(HeaderValue(request, "Content-Type").value_or(QByteArray()), request.body);
  if (!form) return MessagePage(400, viewer, QStringLiteral("Neispravan obrazac"), QStringLiteral("The form cannot be read"));
  const QString action = form->text(QStringLiteral("action"));
  DealerOutcome outcome;
  if (action == QLatin1String("add-dealer")) {
    outcome = dealers.addDealer(actor, form->text(QStringLiteral("code")), form->text(QStringLiteral("name")));
  } else if (action == QLatin1String("remove-dealer")) {
    outcome = dealers.removeDealer(actor, form->text(QStringLiteral("code")));
  } else if (action == QLatin1String("assign")) {
    outcome = dealers.assign(actor, ListToAssign(*form), true);
  } else if (action == QLatin1String("unassign")) {
    outcome = dealers.unassign(actor, Lines(form->text(QStringLiteral("ibfms"))));
  } else if (action == QLatin1String("add-rule")) {
    const QString kind = form->text(QStringLiteral("kind"));
    // Only "pib" and "ibfm-prefix" map to a RuleKind. For any other kind the role is checked
    // first, so a refused actor gets 403 and an audit entry rather than learning that the kind was
    // wrong.
    if (kind != QLatin1String("pib") && kind != QLatin1String("ibfm-prefix")) {
      if (dealers.refuses(actor, QStringLiteral("rule-added of an unknown kind"))) return NotYourRole(viewer);
      return MessagePage(400, viewer, QStringLiteral("Nepoznata vrsta pravila"), QStringLiteral("Unknown kind of rule"));
    }
    outcome = dealers.addRule(actor, form->text(QStringLiteral("dealer")),
                              kind == QLatin1String("pib") ? RuleKind::Pib : RuleKind::IbfmPrefix,
                              form->text(QStringLiteral("key")).trimmed());
  } else if (action == QLatin1String("remove-rule")) {
    // No number names no rule; the role is checked all the same.
    outcome = dealers.removeRule(actor, RuleId(form->text(QStringLiteral("id"))).value_or(0));
  } else {
    // Not an action at all: still refused, and written, for a role that
    // manages no dealers.
    if (dealers.refuses(actor, QStringLiteral("post /dealers"))) return NotYourRole(viewer);
    return MessagePage(400, viewer, QStringLiteral("Nepoznata radnja"), QStringLiteral("Unknown action"));
  }
  // A refused attempt was written; it gets no list.
  if (outcome.status == DealerStatus::Refused) return NotYourRole(viewer);
  // A done action re-renders with status 200 and a notice.
  if (outcome.done()) return render(200, dealers, actor, viewer, DoneHtml(action, outcome), QString());
  // A failed one still shows the list, with the problem in the error slot and StatusFor's status.
  return render(StatusFor(outcome.status), dealers, actor, viewer, QString(), ProblemHtml(outcome));
}

HttpAnswer DealersPage::handle(const HttpRequest& request, const Viewer& viewer) {
  // The actor is worked out before the try, so a StoreFailure can only come from opening the store
  // or from the action and rendering below.
  const Actor person = audit_.actorOf(request, viewer);
  const DealerActor actor{person.name, person.scope, person.address};
  try {
    // store_ is kept across requests. It is opened here only when empty: at the first request, or
    // after a failure reset it.
    if (!store_) store_ = open_();
    // The management object lives for this request only and works on the kept store.
    DealerManagement dealers(*store_, now_);
    return act(request, viewer, dealers, actor);
  } catch (const StoreFailure&) {
    // Drops a store that may be broken, so the next request opens a fresh one through open_.
    store_.reset();
    return MessagePage(503, viewer, QStringLiteral("Baza podataka se ne odaziva; pokušajte ponovo"),
                       QStringLiteral("The database failed; try again"));
  }
}

// The opener copies the database and the clock by value and reads the clock at each opening, so
// every reopening is given the time of that moment.
void AddDealersPage(PageRegistry& registry, const DatabaseUrl& database, AuditTrail& audit, std::function<qint64()> now) {
  auto open = [database, now] { return OpenDealerStore(database, now()); };
  registry.addPage(PathMatch::Exact, QLatin1String(kDealersPath), std::make_shared<DealersPage>(open, audit, now),
                   PageAccess::Session, {"GET", "POST"});
}

}  // namespace pralix::desk
