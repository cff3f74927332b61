/*
 * Builds the main content of the people page: heading, notice and error, an add-person form, a
 * table of people with an action form per row, and the API token section. Every form posts to the
 * users path through PostForm with its own action name, and row forms name their target in a
 * hidden name field. Role choices come from MayGive, and the dealer choice depends on whether the
 * viewer is an admin. Names, dealer codes and dealer names pass through Html before entering
 * markup; labels are Serbian and English via Bilingual.
 */
#include "pages/users_html.h"

#include "pages/form_fields.h"
#include "pages/html_text.h"
#include "pages/page_frame.h"
#include "records/people_permissions.h"

namespace pralix::desk {
namespace {

// The target of every form on the page, so all actions post to the same handler.
QString Path() { return QLatin1String(kUsersPath); }

QString Label(const QString& serbian, const QString& english) { return Bilingual(serbian, english); }

// The class is what tells a row's buttons apart: enable, disable, reset, set-role, remove.
QString Button(const QString& cssClass, const QString& label) {
  return QStringLiteral("<button type=\"submit\" class=\"%1\">%2</button>").arg(cssClass, label);
}

// The roles the viewer may give at its dealer (an admin: every role).
QString RoleOptions(const AccessScope& scope, std::optional<Role> selected) {
  QString options;
  // Options come in this fixed order, skipping roles that MayGive refuses at the scope's own
  // dealer; if it refuses all three, the select is empty. A selected of nullopt marks none.
  for (const Role role : {Role::Technician, Role::DealerAdmin, Role::Admin}) {
    if (!MayGive(scope, role, scope.dealer)) continue;
    options += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                   .arg(RoleName(role), selected == role ? QStringLiteral(" selected") : QString(), RoleLabel(role));
  }
  return options;
}

// An admin picks the dealer (none: the maker's own); a dealer's admin adds
// to its own, which the server takes whatever the form says.
QString DealerField(const UsersView& view, const Viewer& viewer, const QString& id) {
  // A viewer who is not an admin gets its dealer as plain text with no input, so the form posts no
  // dealer field.
  if (viewer.scope.role != Role::Admin)
    return QStringLiteral("<span class=\"dealer\">%1: <span class=\"mono\">%2</span></span>")
        .arg(Label(QStringLiteral("Servis"), QStringLiteral("Dealer")), Html(viewer.scope.dealer));
  // The empty value comes first and is preselected, so an admin who does not choose adds to the
  // maker.
  QString options = QStringLiteral("<option value=\"\">%1</option>").arg(Label(QStringLiteral("— (proizvođač)"), QStringLiteral("— (the maker)")));
  // Each dealer's code is the posted value and "code — name" the visible text, both escaped.
  for (const DealerName& dealer : view.data.dealers)
    options += QStringLiteral("<option value=\"%1\">%2</option>").arg(Html(dealer.code), Html(dealer.code + QStringLiteral(" — ") + dealer.name));
  return QStringLiteral("<label for=\"%1\">%2<select id=\"%1\" name=\"dealer\">%3</select></label>")
      .arg(id, Label(QStringLiteral("Servis"), QStringLiteral("Dealer")), options);
}

// Technician is preselected when the viewer may give it; maxlength caps the name at 64 characters
// in the form.
QString AddPersonForm(const UsersView& view, const Viewer& viewer) {
  const QString inner =
      QStringLiteral("<label for=\"new-name\">%1<input id=\"new-name\" name=\"name\" required maxlength=\"64\" autocomplete=\"off\"></label>")
          .arg(Label(QStringLiteral("Ime"), QStringLiteral("Name"))) +
      QStringLiteral("<label for=\"new-role\">%1<select id=\"new-role\" name=\"role\">%2</select></label>")
          .arg(Label(QStringLiteral("Uloga"), QStringLiteral("Role")), RoleOptions(viewer.scope, Role::Technician)) +
      DealerField(view, viewer, QStringLiteral("new-dealer")) +
      QStringLiteral("<button type=\"submit\" id=\"add\">%1</button>").arg(Label(QStringLiteral("Dodaj"), QStringLiteral("Add")));
  return QStringLiteral("<h2>%1</h2>\n").arg(Label(QStringLiteral("Dodaj osobu"), QStringLiteral("Add a person"))) +
         QStringLiteral("<p class=\"note\">%1</p>\n")
             .arg(Label(QStringLiteral("Osoba dobija vezu za jednokratnu upotrebu kojom sama postavlja lozinku."),
                        QStringLiteral("The person gets a one-time link with which they set their own password."))) +
         PostForm(Path(), QStringLiteral("add-person"), viewer, inner, QStringLiteral("add-person"), QStringLiteral("filter")) +
         QStringLiteral("\n");
}

QString PersonActions(const PersonEntry& person, const Viewer& viewer) {
  // The viewer's own row gets a link to the account page instead of actions, so no one disables,
  // resets, re-roles or removes themselves from this table.
  if (person.name == viewer.user)
    return QStringLiteral("<a href=\"/account\">%1</a>").arg(Label(QStringLiteral("Vaš nalog"), QStringLiteral("Your account")));
  // The person's name is the only hidden field; each form in the row carries it to say whom the
  // action is for.
  const QString name = HiddenField(QStringLiteral("name"), person.name);
  // One toggle form: a disabled person is offered Enable, an active one Disable.
  QString html = person.disabled
                     ? PostForm(Path(), QStringLiteral("enable"), viewer, name + Button(QStringLiteral("enable"), Label(QStringLiteral("Uključi"), QStringLiteral("Enable"))))
                     : PostForm(Path(), QStringLiteral("disable"), viewer, name + Button(QStringLiteral("disable"), Label(QStringLiteral("Isključi"), QStringLiteral("Disable"))));
  html += PostForm(Path(), QStringLiteral("reset"), viewer,
                   name + Button(QStringLiteral("reset"), Label(QStringLiteral("Nova lozinka"), QStringLiteral("Reset password"))));
  // A role within the person's dealer; an admin stays an admin.
  if (person.role != Role::Admin)
    html += PostForm(Path(), QStringLiteral("set-role"), viewer,
                     name + QStringLiteral("<select name=\"role\" aria-label=\"Uloga / Role\">%1</select>")
                                .arg(RoleOptions(AccessScope::ofDealer(Role::DealerAdmin, person.dealer), person.role)) +
                         Button(QStringLiteral("set-role"), Label(QStringLiteral("Promeni ulogu"), QStringLiteral("Change role"))));
  // Removal is offered for every other person, admins included.
  html += PostForm(Path(), QStringLiteral("remove-person"), viewer,
                   name + Button(QStringLiteral("remove"), Label(QStringLiteral("Ukloni"), QStringLiteral("Remove"))));
  return html;
}

// Header cells come from pairs of UTF-8 literals; rows follow view.data.people in the order given,
// and the escaped name fills both the data-name attribute and the row header.
QString PeopleTable(const UsersView& view, const Viewer& viewer) {
  QString html = QStringLiteral("<h2>%1</h2>\n<table id=\"people\" class=\"people\">\n<thead><tr>")
                     .arg(Label(QStringLiteral("Osobe"), QStringLiteral("People")));
  for (const auto& [serbian, english] : {std::pair("Ime", "Name"), std::pair("Uloga", "Role"), std::pair("Servis", "Dealer"),
                                         std::pair("Stanje", "State"), std::pair("Dodat", "Added"), std::pair("Radnje", "Actions")})
    html += QStringLiteral("<th>%1</th>").arg(Label(QString::fromUtf8(serbian), QString::fromUtf8(english)));
  html += QStringLiteral("</tr></thead>\n<tbody>\n");
  for (const PersonEntry& person : view.data.people) {
    html += QStringLiteral("<tr data-name=\"%1\"><th class=\"name\">%1</th><td class=\"role\">%2</td><td class=\"dealer mono\">%3</td>"
                           "<td class=\"state\">%4</td><td>%5</td><td class=\"actions\">%6</td></tr>\n")
                .arg(Html(person.name), RoleLabel(person.role), Html(person.dealer),
                     person.disabled ? Label(QStringLiteral("isključen"), QStringLiteral("disabled"))
                                     : Label(QStringLiteral("aktivan"), QStringLiteral("active")),
                     DayText(person.createdMs), PersonActions(person, viewer));
  }
  return html + QStringLiteral("</tbody>\n</table>\n");
}

// Token rows follow the people table's pattern: escaped name as data-name, the creation day, the
// last use to the minute or "never" when unset, and one remove form per token.
QString TokensSection(const UsersView& view, const Viewer& viewer) {
  QString html = QStringLiteral("<h2>%1</h2>\n").arg(Label(QStringLiteral("API tokeni"), QStringLiteral("API tokens")));
  const QString inner =
      QStringLiteral("<label for=\"token-name\">%1<input id=\"token-name\" name=\"name\" required maxlength=\"64\" autocomplete=\"off\"></label>")
          .arg(Label(QStringLiteral("Naziv"), QStringLiteral("Name"))) +
      DealerField(view, viewer, QStringLiteral("token-dealer")) +
      QStringLiteral("<button type=\"submit\" id=\"add-token-button\">%1</button>")
          .arg(Label(QStringLiteral("Napravi token"), QStringLiteral("Make a token")));
  // The dealer field here gets its own id, so the two dealer selects on the page keep distinct ids
  // and each label points at its own select.
  html += PostForm(Path(), QStringLiteral("add-token"), viewer, inner, QStringLiteral("add-token"), QStringLiteral("filter")) +
          QStringLiteral("\n<table id=\"tokens\" class=\"tokens\">\n<thead><tr>");
  for (const auto& [serbian, english] : {std::pair("Naziv", "Name"), std::pair("Servis", "Dealer"), std::pair("Napravljen", "Made"),
                                         std::pair("Poslednja upotreba", "Last used"), std::pair("Radnje", "Actions")})
    html += QStringLiteral("<th>%1</th>").arg(Label(QString::fromUtf8(serbian), QString::fromUtf8(english)));
  html += QStringLiteral("</tr></thead>\n<tbody>\n");
  for (const ManagedToken& token : view.data.tokens)
    html += QStringLiteral("<tr data-name=\"%1\"><th class=\"name\">%1</th><td class=\"dealer mono\">%2</td><td>%3</td><td>%4</td><td>%5</td></tr>\n")
                .arg(Html(token.name), Html(token.dealer), DayText(token.createdMs),
                     token.lastUsedMs ? MinuteText(*token.lastUsedMs) : Label(QStringLiteral("nikad"), QStringLiteral("never")),
                     PostForm(Path(), QStringLiteral("remove-token"), viewer,
                              HiddenField(QStringLiteral("name"), token.name) +
                                  Button(QStringLiteral("remove"), Label(QStringLiteral("Ukloni"), QStringLiteral("Remove")))));
  return html + QStringLiteral("</tbody>\n</table>\n");
}

}  // namespace

// Notice and error come before the forms, then the people table and the tokens, in that order.
QString UsersPageMain(const UsersView& view, const Viewer& viewer) {
  return QStringLiteral("<h1>%1</h1>\n").arg(Label(QStringLiteral("Korisnici"), QStringLiteral("People"))) +
         NoticeHtml(view.noticeHtml) + ErrorHtml(view.errorHtml) + AddPersonForm(view, viewer) + PeopleTable(view, viewer) +
         TokensSection(view, viewer);
}

}  // namespace pralix::desk
