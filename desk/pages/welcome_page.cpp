/*
 * Handles the one-time welcome link. The token is cut from the request path. A GET checks the
 * token and shows the new-password form for the person it names. A POST sets the password through
 * PeopleManagement and points to the sign-in page. A link that cannot be used goes to one problem
 * page whose status comes from StatusFor, while a refused password shows the form again with the
 * reason.
 */
#include "pages/welcome_page.h"

#include "auth/one_time_links.h"
#include "pages/form_fields.h"
#include "pages/html_text.h"
#include "pages/page_frame.h"
#include "pages/people_messages.h"
#include "records/fleet_filter.h"

namespace pralix::desk {
namespace {

const QString kTitle = QStringLiteral("Lozinka / Password");

// The hidden text input carries the user name with autocomplete=username, so a browser's password
// manager can pair the new password with it. The form posts back to the same path, token included.
QString Form(const QString& path, const QString& user, const QString& errorHtml) {
  return QStringLiteral("<h1>%1</h1>\n").arg(Bilingual(QStringLiteral("Dobro došli, %1").arg(user), QStringLiteral("Welcome, %1").arg(user))) +
         ErrorHtml(errorHtml) +
         QStringLiteral("<p>%1</p>\n")
             .arg(Bilingual(QStringLiteral("Izaberite svoju lozinku (bar 10 znakova). Ova veza radi samo jednom."),
                            QStringLiteral("Choose your password (10 characters at least). This link works only once."))) +
         QStringLiteral("<form method=\"post\" action=\"%1\" id=\"welcome\">\n"
                        "<input type=\"text\" name=\"user\" value=\"%2\" autocomplete=\"username\" hidden>\n"
                        "<p><label for=\"password\">%3</label>\n"
                        "<input id=\"password\" name=\"password\" type=\"password\" autocomplete=\"new-password\" required autofocus></p>\n"
                        "<p><label for=\"again\">%4</label>\n"
                        "<input id=\"again\" name=\"again\" type=\"password\" autocomplete=\"new-password\" required></p>\n"
                        "<p><button type=\"submit\" id=\"set-password\">%5</button></p>\n</form>\n")
             .arg(Html(path), Html(user), Bilingual(QStringLiteral("Lozinka"), QStringLiteral("Password")),
                  Bilingual(QStringLiteral("Lozinka još jednom"), QStringLiteral("The password again")),
                  Bilingual(QStringLiteral("Postavi lozinku"), QStringLiteral("Set the password")));
}

HttpAnswer Problem(const Viewer& viewer, const PeopleOutcome& outcome) {
  // Used when the link itself cannot be used. No form is offered, only the heading and the
  // problem, with the status StatusFor gives.
  return HtmlPage(StatusFor(outcome.status), kTitle, viewer,
                  QStringLiteral("<h1>%1</h1>\n").arg(Bilingual(QStringLiteral("Lozinka"), QStringLiteral("Password"))) +
                      ErrorHtml(ProblemHtml(outcome)));
}

}  // namespace

HttpAnswer WelcomePage::handle(const HttpRequest& request, const Viewer& viewer) {
  // The token is the path after its first qstrlen(kWelcomePrefix) characters, taken as Latin-1
  // bytes.
  const QByteArray token = request.path.mid(qsizetype(qstrlen(kWelcomePrefix))).toLatin1();
  if (request.method != "POST") {
    // A link that is unknown, used or expired never shows the form.
    const PeopleOutcome state = people_.checkLink(token);
    if (state.status != PeopleStatus::Done) return Problem(viewer, state);
    return HtmlPage(200, kTitle, viewer, Form(request.path, state.name, QString()));
  }
  const QString password = QueryValue(request.body, "password").value_or(QString());
  // A missing field reads as empty, so two missing fields compare equal and go on to
  // setPasswordByLink.
  if (password != QueryValue(request.body, "again").value_or(QString())) {
    // The mismatch is caught before setPasswordByLink is called. The link is checked again so that
    // a dead link gets its problem page instead of a form. Otherwise the form comes back with 400,
    // the reason, and the name from the link.
    const PeopleOutcome state = people_.checkLink(token);
    if (state.status != PeopleStatus::Done) return Problem(viewer, state);
    return HtmlPage(400, kTitle, viewer,
                    Form(request.path, state.name,
                         Bilingual(QStringLiteral("Lozinka i ponovljena se razlikuju."),
                                   QStringLiteral("The password and its repetition differ."))));
  }
  const PeopleOutcome outcome = people_.setPasswordByLink(token, password, audit_.addressOf(request));
  // Invalid is the only outcome that keeps the form, shown with the reason and 400. Every other
  // failure goes to the problem page.
  if (outcome.status == PeopleStatus::Invalid)
    return HtmlPage(400, kTitle, viewer, Form(request.path, outcome.name, ProblemHtml(outcome)));
  if (outcome.status != PeopleStatus::Done) return Problem(viewer, outcome);
  // On success the page names the person to sign in as and links to kLoginPath. This handler
  // starts no session itself.
  return HtmlPage(200, kTitle, viewer,
                  QStringLiteral("<h1>%1</h1>\n").arg(Bilingual(QStringLiteral("Lozinka je postavljena"), QStringLiteral("Your password is set"))) +
                      NoticeHtml(Bilingual(QStringLiteral("Sada se prijavite kao %1.").arg(outcome.name),
                                           QStringLiteral("Now sign in as %1.").arg(outcome.name))) +
                      QStringLiteral("<p><a id=\"sign-in\" href=\"%1\">%2</a></p>\n")
                          .arg(QLatin1String(kLoginPath), Bilingual(QStringLiteral("Prijava"), QStringLiteral("Sign in"))));
}

}  // namespace pralix::desk
