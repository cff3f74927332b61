/*
 * Builds the main HTML of the dealers page from a DealersPageView. The page holds the notice and
 * error, the dealer table with a remove form on each row, and forms to add a dealer, to assign and
 * unassign printers, and to add or remove the rules that give new printers a dealer. Every form
 * posts to the dealers path and names its action, which tells the handler which form was sent.
 * Both dealer selects are filled from the same dealer list the table shows. Values from the view
 * go through Html, or through UrlPart inside a link, before they reach the markup.
 */
#include "pages/dealers_html.h"

#include "pages/form_fields.h"
#include "pages/html_text.h"
#include "pages/page_frame.h"

namespace pralix::desk {
namespace {

// Every form on the page posts back to this path.
QString Path() { return QLatin1String(kDealersPath); }

// Only a shorter name for Bilingual, used for every label on the page.
QString Label(const QString& serbian, const QString& english) { return Bilingual(serbian, english); }

// Column names come as UTF-8 byte strings and are read with fromUtf8, so letters such as Š and Ž
// come through whole.
QString Header(std::initializer_list<std::pair<const char*, const char*>> columns) {
  QString html = QStringLiteral("<thead><tr>");
  for (const auto& [serbian, english] : columns)
    html += QStringLiteral("<th>%1</th>").arg(Label(QString::fromUtf8(serbian), QString::fromUtf8(english)));
  return html + QStringLiteral("</tr></thead>\n");
}

// A form with one button for each row: the hidden field names the row (code for a dealer, id for a
// rule), and the action tells which kind of row is removed.
QString RemoveButton(const QString& field, const QString& value, const QString& what, const Viewer& viewer) {
  return PostForm(Path(), what, viewer,
                  HiddenField(field, value) + QStringLiteral("<button type=\"submit\" class=\"remove\">%1</button>")
                                                   .arg(Label(QStringLiteral("Ukloni"), QStringLiteral("Remove"))));
}

// The option's value is the bare code and its label the code, a dash and the name: code "AB-1"
// with name "North" posts "AB-1" and shows "AB-1 — North". An empty dealer list gives a select
// with no options.
QString DealerOptions(const DealersPageView& view) {
  QString options;
  for (const DealerSummary& dealer : view.data.dealers)
    options += QStringLiteral("<option value=\"%1\">%2</option>").arg(Html(dealer.code), Html(dealer.code + QStringLiteral(" — ") + dealer.name));
  return options;
}

// Both the assign form and the rule form post the choice as the field dealer; the id differs so
// each label points at its own select.
QString DealerSelect(const DealersPageView& view, const QString& id) {
  return QStringLiteral("<label for=\"%1\">%2<select id=\"%1\" name=\"dealer\">%3</select></label>")
      .arg(id, Label(QStringLiteral("Servis"), QStringLiteral("Dealer")), DealerOptions(view));
}

// The pattern, required and maxlength attributes are checked by the browser only; the posted code
// reaches the handler as sent.
QString AddDealerForm(const Viewer& viewer) {
  const QString inner =
      QStringLiteral("<label for=\"dealer-code\">%1<input id=\"dealer-code\" name=\"code\" required maxlength=\"16\" "
                     "pattern=\"[A-Z0-9\\-]{2,16}\" autocomplete=\"off\" class=\"mono\"></label>")
          .arg(Label(QStringLiteral("Šifra"), QStringLiteral("Code"))) +
      QStringLiteral("<label for=\"dealer-name\">%1<input id=\"dealer-name\" name=\"name\" required maxlength=\"100\" size=\"40\" "
                     "autocomplete=\"off\"></label>")
          .arg(Label(QStringLiteral("Naziv"), QStringLiteral("Name"))) +
      QStringLiteral("<button type=\"submit\" id=\"add-dealer-button\">%1</button>").arg(Label(QStringLiteral("Dodaj"), QStringLiteral("Add")));
  // The note says the pattern in words: the browser takes "AB-12" and refuses "ab" or a single
  // "A".
  return QStringLiteral("<h2>%1</h2>\n").arg(Label(QStringLiteral("Dodaj servis"), QStringLiteral("Add a dealer"))) +
         QStringLiteral("<p class=\"note\">%1</p>\n")
             .arg(Label(QStringLiteral("Šifra: 2 do 16 znakova A–Z, 0–9 i -."), QStringLiteral("Code: 2 to 16 of A–Z, 0–9 and -."))) +
         PostForm(Path(), QStringLiteral("add-dealer"), viewer, inner, QStringLiteral("add-dealer"), QStringLiteral("filter")) +
         QStringLiteral("\n");
}

QString DealersTable(const DealersPageView& view, const Viewer& viewer) {
  QString html = QStringLiteral("<h2>%1</h2>\n").arg(Label(QStringLiteral("Servisi"), QStringLiteral("Dealers")));
  // An empty list ends the table section with a note instead of an empty table; the forms below
  // still render.
  if (view.data.dealers.empty())
    return html + QStringLiteral("<p id=\"no-dealers\">%1</p>\n").arg(Label(QStringLiteral("Još nema servisa."), QStringLiteral("No dealers yet.")));
  // Six column names, matching the six cells each row writes below.
  html += QStringLiteral("<table id=\"dealers\" class=\"dealers\">\n") +
          Header({{"Šifra", "Code"}, {"Naziv", "Name"}, {"Štampači", "Printers"}, {"Korisnici", "People"}, {"Dodat", "Added"},
                  {"Radnje", "Actions"}}) +
          QStringLiteral("<tbody>\n");
  // The code appears escaped in data-code and in the header cell, and URL-encoded in the printers
  // link, which opens the root page with dealer set to that code.
  for (const DealerSummary& dealer : view.data.dealers)
    html += QStringLiteral("<tr data-code=\"%1\"><th class=\"code mono\">%1</th><td class=\"name\">%2</td>"
                           "<td class=\"number printers\"><a href=\"/?dealer=%3\">%4</a></td><td class=\"number users\">%5</td>"
                           "<td>%6</td><td class=\"actions\">%7</td></tr>\n")
                .arg(Html(dealer.code), Html(dealer.name), UrlPart(dealer.code), GroupedNumber(dealer.printers),
                     GroupedNumber(dealer.users), DayText(dealer.createdMs),
                     RemoveButton(QStringLiteral("code"), dealer.code, QStringLiteral("remove-dealer"), viewer));
  // The note is the same for every row: each dealer gets a remove button whatever its counts are.
  return html + QStringLiteral("</tbody>\n</table>\n<p class=\"note\">%1</p>\n")
                    .arg(Label(QStringLiteral("Servis se uklanja tek kada nema štampača, korisnika, tokena ni pravila."),
                               QStringLiteral("A dealer is removed only once it has no printers, people, tokens or rules.")));
}

// The form is written out here rather than through PostForm because the file needs multipart
// encoding; it therefore adds the csrf field and the hidden action assign itself.
QString AssignForm(const DealersPageView& view, const Viewer& viewer) {
  // A file goes as multipart/form-data; the gate reads the csrf field from it.
  const QString inner =
      DealerSelect(view, QStringLiteral("assign-dealer")) +
      QStringLiteral("<label for=\"assign-ibfms\">%1<textarea id=\"assign-ibfms\" name=\"ibfms\" rows=\"5\" cols=\"24\" "
                     "class=\"mono\" spellcheck=\"false\"></textarea></label>")
          .arg(Label(QStringLiteral("IBFM, jedan po redu"), QStringLiteral("IBFMs, one a line"))) +
      QStringLiteral("<label for=\"assign-file\">%1<input type=\"file\" id=\"assign-file\" name=\"file\" accept=\".csv,.txt,text/csv,text/plain\"></label>")
          .arg(Label(QStringLiteral("ili datoteka IBFM;ŠIFRA"), QStringLiteral("or a file of IBFM;CODE lines"))) +
      QStringLiteral("<button type=\"submit\" id=\"assign-button\">%1</button>").arg(Label(QStringLiteral("Dodeli"), QStringLiteral("Assign")));
  // Neither the IBFM list nor the file is marked required, so the browser lets either one be sent;
  // the note tells that a file names each line's dealer.
  return QStringLiteral("<h2>%1</h2>\n").arg(Label(QStringLiteral("Dodeli štampače"), QStringLiteral("Assign printers"))) +
         QStringLiteral("<p class=\"note\">%1</p>\n")
             .arg(Label(QStringLiteral("Sve ili ništa: jedan loš red ne dodeljuje nijedan štampač i navodi se njegov broj. "
                                       "Datoteka (UTF-8, do 64 KiB; veće iz komandne linije) određuje servis svakog reda."),
                        QStringLiteral("All or nothing: one bad line assigns no printer and is named by its number. "
                                       "A file (UTF-8, up to 64 KiB; larger ones at the command line) names each line's dealer."))) +
         QStringLiteral("<form method=\"post\" action=\"%1\" enctype=\"multipart/form-data\" id=\"assign\" class=\"filter\">").arg(Path()) +
         CsrfField(viewer) + HiddenField(QStringLiteral("action"), QStringLiteral("assign")) + inner + QStringLiteral("</form>\n");
}

// Unassigning needs no dealer, only the list of IBFMs, which is required here.
QString UnassignForm(const Viewer& viewer) {
  const QString inner =
      QStringLiteral("<label for=\"unassign-ibfms\">%1<textarea id=\"unassign-ibfms\" name=\"ibfms\" rows=\"3\" cols=\"24\" "
                     "class=\"mono\" spellcheck=\"false\" required></textarea></label>")
          .arg(Label(QStringLiteral("IBFM, jedan po redu"), QStringLiteral("IBFMs, one a line"))) +
      QStringLiteral("<button type=\"submit\" id=\"unassign-button\">%1</button>")
          .arg(Label(QStringLiteral("Ukloni dodelu"), QStringLiteral("Unassign")));
  return QStringLiteral("<h2>%1</h2>\n").arg(Label(QStringLiteral("Ukloni dodelu"), QStringLiteral("Unassign printers"))) +
         PostForm(Path(), QStringLiteral("unassign"), viewer, inner, QStringLiteral("unassign"), QStringLiteral("filter")) +
         QStringLiteral("\n");
}

// The rule form renders before the rule table and also when there are no rules, so the first rule
// can be added.
QString RulesSection(const DealersPageView& view, const Viewer& viewer) {
  QString html = QStringLiteral("<h2>%1</h2>\n").arg(Label(QStringLiteral("Pravila za nove štampače"), QStringLiteral("Rules for printers not seen yet"))) +
                 QStringLiteral("<p class=\"note\">%1</p>\n")
                     .arg(Label(QStringLiteral("Štampač čiji prvi zapis stigne bez servisa dobija servis pravila: PIB pre prefiksa, "
                                               "duži prefiks pre kraćeg. Pravilo ne pomera ranije viđene štampače."),
                                QStringLiteral("A printer whose first record arrives without a dealer takes the rule's dealer: a PIB "
                                               "before a prefix, the longest prefix first. A rule never moves a printer seen before.")));
  // The kind posts as ibfm-prefix or pib, with a key of at most 32 characters as the value.
  const QString inner =
      DealerSelect(view, QStringLiteral("rule-dealer")) +
      QStringLiteral("<label for=\"rule-kind\">%1<select id=\"rule-kind\" name=\"kind\"><option value=\"ibfm-prefix\">%2</option>"
                     "<option value=\"pib\">PIB</option></select></label>")
          .arg(Label(QStringLiteral("Vrsta"), QStringLiteral("Kind")), Label(QStringLiteral("Prefiks IBFM"), QStringLiteral("IBFM prefix"))) +
      QStringLiteral("<label for=\"rule-key\">%1<input id=\"rule-key\" name=\"key\" required maxlength=\"32\" autocomplete=\"off\" class=\"mono\"></label>")
          .arg(Label(QStringLiteral("Vrednost"), QStringLiteral("Value"))) +
      QStringLiteral("<button type=\"submit\" id=\"add-rule-button\">%1</button>").arg(Label(QStringLiteral("Dodaj pravilo"), QStringLiteral("Add rule")));
  html += PostForm(Path(), QStringLiteral("add-rule"), viewer, inner, QStringLiteral("add-rule"), QStringLiteral("filter")) + QStringLiteral("\n");
  // With no rules, only the table gives way to a note; the form above stays.
  if (view.data.rules.empty())
    return html + QStringLiteral("<p id=\"no-rules\">%1</p>\n").arg(Label(QStringLiteral("Nema pravila."), QStringLiteral("No rules.")));
  html += QStringLiteral("<table id=\"rules\" class=\"rules\">\n") +
          Header({{"Br.", "ID"}, {"Servis", "Dealer"}, {"Vrsta", "Kind"}, {"Vrednost", "Value"}, {"Dodato", "Added"}, {"Radnje", "Actions"}}) +
          QStringLiteral("<tbody>\n");
  for (const DealerRule& rule : view.data.rules) {
    // A rule with a non-empty PIB shows as a PIB rule with its PIB as the value; any other rule
    // shows as a prefix rule with its prefix, so a rule with both set shows only the PIB.
    const bool byPib = !rule.pib.isEmpty();
    // The numeric id needs no escaping; it is the row's data-id and shown number, and its remove
    // form posts it as the field id.
    html += QStringLiteral("<tr data-id=\"%1\"><td class=\"number\">%1</td><td class=\"dealer mono\">%2</td><td class=\"kind\">%3</td>"
                           "<td class=\"key mono\">%4</td><td>%5</td><td class=\"actions\">%6</td></tr>\n")
                .arg(QString::number(rule.id), Html(rule.dealer),
                     byPib ? QStringLiteral("PIB") : Label(QStringLiteral("Prefiks IBFM"), QStringLiteral("IBFM prefix")),
                     Html(byPib ? rule.pib : rule.ibfmPrefix), DayText(rule.createdMs),
                     RemoveButton(QStringLiteral("id"), QString::number(rule.id), QStringLiteral("remove-rule"), viewer));
  }
  return html + QStringLiteral("</tbody>\n</table>\n");
}

}  // namespace

// The order here is the page's order: the notice and error, the dealer table, then the add,
// assign, unassign and rules sections.
QString DealersPageMain(const DealersPageView& view, const Viewer& viewer) {
  return QStringLiteral("<h1>%1</h1>\n").arg(Label(QStringLiteral("Servisi"), QStringLiteral("Dealers"))) +
         NoticeHtml(view.noticeHtml) + ErrorHtml(view.errorHtml) + DealersTable(view, viewer) + AddDealerForm(viewer) +
         AssignForm(view, viewer) + UnassignForm(viewer) + RulesSection(view, viewer);
}

}  // namespace pralix::desk
