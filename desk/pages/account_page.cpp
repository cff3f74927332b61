/*
 * Builds the account page and handles its one POST action, the change of the viewer's own
 * password. The page is the viewer's identity table, then the password form, then each added
 * section. A POST is checked for its action, then for the two new passwords matching. It then goes
 * to people management with the current password and the hash of the session cookie this request
 * carries. The outcome renders the same page again, with a notice or an error and a matching
 * status.
 */
#include "pages/account_page.h"

#include "auth/cookies.h"
#include "auth/secret_text.h"
#include "pages/form_fields.h"
#include "pages/html_text.h"
#include "pages/page_frame.h"
#include "pages/people_messages.h"
#include "records/fleet_filter.h"

namespace pralix::desk {
namespace {

// The id is also the field's name, so the form posts the fields current, password and again; the
// autocomplete value lets a browser tell the current password from a new one.
QString PasswordInput(const char* id, const QString& label, const char* autocomplete) {
  return QStringLiteral("<p><label for=\"%1\">%2</label>\n<input id=\"%1\" name=\"%1\" type=\"password\" autocomplete=\"%3\""
                        " required></p>\n")
      .arg(QLatin1String(id), label, QLatin1String(autocomplete));
}

QString WhoHtml(const Viewer& viewer) {
  QString html = QStringLiteral("<table class=\"identity\" id=\"who\"><tr><th>%1</th><td id=\"who-name\">%2</td></tr>"
                                "<tr><th>%3</th><td id=\"who-role\">%4</td></tr>")
                     .arg(Bilingual(QStringLiteral("Korisnik"), QStringLiteral("User")), Html(viewer.user),
                          Bilingual(QStringLiteral("Uloga"), QStringLiteral("Role")), RoleLabel(viewer.scope.role));
  // The dealer row appears only for a viewer whose scope names a dealer; otherwise the table has
  // two rows.
  if (!viewer.scope.dealer.isEmpty())
    html += QStringLiteral("<tr><th>%1</th><td id=\"who-dealer\" class=\"mono\">%2</td></tr>")
                .arg(Bilingual(QStringLiteral("Servis"), QStringLiteral("Dealer")), Html(viewer.scope.dealer));
  return html + QStringLiteral("</table>\n");
}

QString PasswordForm(const Viewer& viewer) {
  const QString inner =
      PasswordInput("current", Bilingual(QStringLiteral("Trenutna lozinka"), QStringLiteral("Current password")),
                    "current-password") +
      PasswordInput("password", Bilingual(QStringLiteral("Nova lozinka (bar 10 znakova)"), QStringLiteral("New password (10 characters at least)")),
                    "new-password") +
      PasswordInput("again", Bilingual(QStringLiteral("Nova lozinka još jednom"), QStringLiteral("The new password again")),
                    "new-password") +
      QStringLiteral("<p><button type=\"submit\" id=\"change-password\">%1</button></p>\n")
          .arg(Bilingual(QStringLiteral("Promeni lozinku"), QStringLiteral("Change the password")));
  // The form posts action change-password to the account path, the value handle checks before
  // anything else.
  return QStringLiteral("<h2>%1</h2>\n").arg(Bilingual(QStringLiteral("Lozinka"), QStringLiteral("Password"))) +
         PostForm(QLatin1String(kAccountPath), QStringLiteral("change-password"), viewer, inner, QStringLiteral("password-form")) +
         QStringLiteral("\n<p class=\"note\">%1</p>\n")
             .arg(Bilingual(QStringLiteral("Sve druge prijave na ovaj nalog se tada završavaju."),
                            QStringLiteral("Every other session of this account then ends.")));
}

}  // namespace

HttpAnswer AccountPage::render(int status, const HttpRequest& request, const Viewer& viewer, const QString& noticeHtml,
                               const QString& errorHtml) {
  QString main = QStringLiteral("<h1>%1</h1>\n").arg(Bilingual(QStringLiteral("Nalog"), QStringLiteral("Account"))) +
                 NoticeHtml(noticeHtml) + ErrorHtml(errorHtml) + WhoHtml(viewer) + PasswordForm(viewer);
  // Sections are appended after the password form in the order given to the constructor; a
  // StoreFailure thrown by a section's html passes through render to its caller.
  for (const std::shared_ptr<AccountSection>& section : sections_) main += section->html(request, viewer);
  return HtmlPage(status, QStringLiteral("Nalog / Account"), viewer, main);
}

HttpAnswer AccountPage::handle(const HttpRequest& request, const Viewer& viewer) {
  // Any method other than POST only shows the page, with status 200.
  if (request.method != "POST") return render(200, request, viewer, QString(), QString());
  // A missing action also compares unequal, so it gets the same 400 page.
  if (QueryValue(request.body, "action") != QStringLiteral("change-password"))
    return MessagePage(400, viewer, QStringLiteral("Nepoznata radnja"), QStringLiteral("Unknown action"));
  // A missing field counts as empty, so two missing new passwords pass the comparison below.
  const QString password = QueryValue(request.body, "password").value_or(QString());
  // A mismatch stops before people management is asked, so the current password is not checked and
  // nothing changes.
  if (password != QueryValue(request.body, "again").value_or(QString()))
    return render(400, request, viewer, QString(),
                  Bilingual(QStringLiteral("Nova lozinka i ponovljena se razlikuju."),
                            QStringLiteral("The new password and its repetition differ.")));
  // The session in use stays: its cookie is the one this request carries.
  const QByteArray sessionIdHash = Sha256Hex(SoleCookieValue(request, kSessionCookie).value_or(QByteArray()));
  const PeopleOutcome outcome =
      people_.changeOwnPassword(audit_.actorOf(request, viewer),
                                QueryValue(request.body, "current").value_or(QString()).toUtf8(), password, sessionIdHash);
  // Any outcome other than Done shows the form again with the status StatusFor gives and the
  // problem's text; the password inputs carry no value, so nothing typed comes back in the page.
  if (outcome.status != PeopleStatus::Done) return render(StatusFor(outcome.status), request, viewer, QString(), ProblemHtml(outcome));
  // Success answers 200 on the same page, with the notice in place of the error.
  return render(200, request, viewer,
                Bilingual(QStringLiteral("Lozinka je promenjena; druge prijave su završene."),
                          QStringLiteral("The password is changed; other sessions have ended.")),
                QString());
}

}  // namespace pralix::desk
