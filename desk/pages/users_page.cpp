/*
 * Serves the /users page: any method other than POST shows the people and tokens the actor may
 * manage, and a POST runs one named action through PeopleManagement, then shows the page again
 * with a notice or the problem. PeopleManagement decides both what the list holds and whether an
 * action is allowed; this code only picks the call, the message and the status. One-time links are
 * built from the request's own Host header and from CameOverTls, which is given the configured
 * trusted proxies.
 */
#include "pages/users_page.h"

#include "auth/cookies.h"
#include "auth/one_time_links.h"
#include "pages/html_text.h"
#include "pages/page_frame.h"
#include "pages/people_messages.h"
#include "pages/users_html.h"
#include "records/fleet_filter.h"

namespace pralix::desk {
namespace {

// Reads one field of the url-encoded POST body. A missing field gives an empty string, so the
// people calls get an empty name or role rather than no value.
QString Field(const HttpRequest& request, const char* name) {
  return QueryValue(request.body, name).value_or(QString());
}

// A value to copy, shown once.
QString SecretBox(const QString& id, const QString& value) {
  // readonly lets the text be selected and copied but not edited. The id tells a one-time link box
  // from a new-token box.
  return QStringLiteral("<br><input id=\"%1\" class=\"mono secret\" readonly size=\"90\" value=\"%2\">").arg(id, Html(value));
}

// A Host header fit to be part of a link: a name or address and a port.
bool PlainHost(const QByteArray& host) {
  // Accepts 1 to 255 bytes of letters, digits, '.', '-', ':' and square brackets. That covers a
  // name, an IPv4 or bracketed IPv6 address, and a port. Any other byte, such as '/', '@' or a
  // space, rejects the whole header.
  if (host.isEmpty() || host.size() > 255) return false;
  for (const char c : host)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == ':' || c == '[' || c == ']'))
      return false;
  return true;
}

}  // namespace

QString UsersPage::linkUrl(const HttpRequest& request, const QByteArray& token) const {
  // When the host is unusable only this path is returned, and the browser resolves it against the
  // address of the page it is on.
  const QString path = QLatin1String(kWelcomePrefix) + QString::fromLatin1(token);
  const QByteArray host = HeaderValue(request, "Host").value_or(QByteArray());
  if (!PlainHost(host)) return path;
  return (CameOverTls(request, trustedProxies_) ? QStringLiteral("https://") : QStringLiteral("http://")) +
         QString::fromLatin1(host) + path;
}

HttpAnswer UsersPage::render(int status, const Actor& actor, const Viewer& viewer, const QString& noticeHtml,
                             const QString& errorHtml) {
  // view gives nothing when the actor's role may not manage people. That case becomes a 403
  // whatever status the caller passed in.
  std::optional<PeopleView> view = people_.view(actor);
  if (!view)
    return MessagePage(403, viewer, QStringLiteral("Vaša uloga ne upravlja korisnicima"),
                       QStringLiteral("Your role does not manage people"));
  HttpAnswer answer =
      HtmlPage(status, QString::fromUtf8(kUsersTitle), viewer, UsersPageMain({std::move(*view), noticeHtml, errorHtml}, viewer));
  return answer;
}

HttpAnswer UsersPage::handle(const HttpRequest& request, const Viewer& viewer) {
  const Actor actor = audit_.actorOf(request, viewer);
  // Any method other than POST only reads, and gets the list with status 200.
  if (request.method != "POST") return render(200, actor, viewer, QString(), QString());

  const QString action = Field(request, "action");
  const QString name = Field(request, "name");
  PeopleOutcome outcome;
  QString done;
  // Each branch calls PeopleManagement first and builds its success message either way. The
  // message is shown only if the outcome below is Done.
  if (action == QLatin1String("add-person")) {
    outcome = people_.addPerson(actor, name, Field(request, "role"), Field(request, "dealer"));
    done = Bilingual(QStringLiteral("Dodata je osoba %1. Pošaljite joj ovu vezu; važi 24 sata i samo jednom:").arg(name),
                     QStringLiteral("%1 is added. Send them this link; it works for 24 hours and only once:").arg(name));
    // The one-time link appears only in this answer. An empty secret adds no box.
    if (!outcome.secret.isEmpty()) done += SecretBox(QStringLiteral("one-time-link"), linkUrl(request, outcome.secret));
  } else if (action == QLatin1String("disable") || action == QLatin1String("enable")) {
    const bool disable = action == QLatin1String("disable");
    outcome = people_.setDisabled(actor, name, disable);
    done = disable ? Bilingual(QStringLiteral("Osoba %1 je isključena; njene sesije su završene.").arg(name),
                               QStringLiteral("%1 is disabled; their sessions have ended.").arg(name))
                   : Bilingual(QStringLiteral("Osoba %1 je ponovo uključena.").arg(name),
                               QStringLiteral("%1 is enabled again.").arg(name));
  } else if (action == QLatin1String("reset")) {
    outcome = people_.resetPassword(actor, name);
    done = Bilingual(QStringLiteral("Lozinka osobe %1 je poništena i njene sesije su završene. Nova veza; važi 24 sata i samo jednom:").arg(name),
                     QStringLiteral("%1's password is reset and their sessions have ended. The new link; it works for 24 hours and only once:").arg(name));
    if (!outcome.secret.isEmpty()) done += SecretBox(QStringLiteral("one-time-link"), linkUrl(request, outcome.secret));
  } else if (action == QLatin1String("set-role")) {
    outcome = people_.changeRole(actor, name, Field(request, "role"));
    done = Bilingual(QStringLiteral("Uloga osobe %1 je sada ona izabrana.").arg(name),
                     QStringLiteral("%1 now has the role chosen.").arg(name));
  } else if (action == QLatin1String("remove-person")) {
    outcome = people_.removePerson(actor, name);
    done = Bilingual(QStringLiteral("Osoba %1 je uklonjena.").arg(name), QStringLiteral("%1 is removed.").arg(name));
  } else if (action == QLatin1String("add-token")) {
    outcome = people_.addToken(actor, name, Field(request, "dealer"));
    done = Bilingual(QStringLiteral("Token %1 je napravljen; prikazuje se samo ovaj put:").arg(name),
                     QStringLiteral("The token %1 is made; it is shown only this once:").arg(name));
    // An API token is shown as itself, not inside a link. fromLatin1 maps its bytes to characters
    // one to one.
    if (!outcome.secret.isEmpty()) done += SecretBox(QStringLiteral("new-token"), QString::fromLatin1(outcome.secret));
  } else if (action == QLatin1String("remove-token")) {
    outcome = people_.removeToken(actor, name);
    done = Bilingual(QStringLiteral("Token %1 je uklonjen.").arg(name), QStringLiteral("The token %1 is removed.").arg(name));
  } else {
    // An unknown or missing action stops here with 400, before any PeopleManagement call is made.
    return MessagePage(400, viewer, QStringLiteral("Nepoznata radnja"), QStringLiteral("Unknown action"));
  }
  // A technician's attempt was refused and written; it gets no list.
  if (!actor.scope.mayManagePeople())
    return MessagePage(StatusFor(outcome.status), viewer, QStringLiteral("Vaša uloga ne upravlja korisnicima"),
                       QStringLiteral("Your role does not manage people"));
  // Success shows the page again with 200 and the notice. Any other outcome keeps the list visible
  // but answers with StatusFor's status and the problem text.
  if (outcome.status == PeopleStatus::Done) return render(200, actor, viewer, done, QString());
  return render(StatusFor(outcome.status), actor, viewer, QString(), ProblemHtml(outcome));
}

}  // namespace pralix::desk
