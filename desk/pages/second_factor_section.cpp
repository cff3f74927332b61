/*
 * Renders the second-factor part of the account page and handles its two posts. html shows a
 * removal form when the user has a factor, and otherwise a set-up offer whose secret, issue time
 * and mac ride in hidden fields, so confirm can rebuild the offer from the post alone. handle
 * routes each POST by its action field to confirm or remove; any other method goes back to the
 * account page. Both paths build an audit entry from the request's actor and pass it on, and a
 * failure shows the section again under an error with its own status.
 */
#include "pages/second_factor_section.h"

#include "auth/totp.h"
#include "pages/account_page.h"
#include "pages/form_fields.h"
#include "pages/html_text.h"
#include "pages/page_frame.h"
#include "pages/qr_code_svg.h"
#include "records/fleet_filter.h"
#include "store/second_factor_actions.h"

namespace pralix::desk {
namespace {

QString Heading() {
  return QStringLiteral("<h2 id=\"second-factor\">%1</h2>\n")
      .arg(Bilingual(QStringLiteral("Drugi faktor (TOTP)"), QStringLiteral("Second factor (TOTP)")));
}

// Removal form: the current password is required, and the post carries action=remove, which handle
// routes to remove.
QString OnHtml(const Viewer& viewer) {
  const QString inner =
      QStringLiteral("<p><label for=\"totp-password\">%1</label>\n"
                     "<input id=\"totp-password\" name=\"password\" type=\"password\" autocomplete=\"current-password\" "
                     "required></p>\n<p><button type=\"submit\" id=\"remove-second-factor\">%2</button></p>\n")
          .arg(Bilingual(QStringLiteral("Trenutna lozinka"), QStringLiteral("Current password")),
               Bilingual(QStringLiteral("Ukloni drugi faktor"), QStringLiteral("Remove the second factor")));
  return Heading() +
         QStringLiteral("<p id=\"second-factor-on\">%1</p>\n")
             .arg(Bilingual(QStringLiteral("Uključen: prijava traži i kod iz aplikacije."),
                            QStringLiteral("On: signing in asks for a code from the app as well."))) +
         PostForm(QLatin1String(kSecondFactorPath), QStringLiteral("remove"), viewer, inner,
                  QStringLiteral("second-factor-remove"));
}

// The offer round-trips through the browser: secret and mac are bytes put out as Latin-1 text and
// the issue time as a decimal number, which confirm parses back.
QString OfferHtml(const Viewer& viewer, const SetUpOffer& offer) {
  // No QR code when QrCodeSvg returns nothing (a URI too long, or one with a NUL byte); the URI is
  // still shown below as escaped text, so it can be typed by hand.
  const std::optional<QString> qr = QrCodeSvg(offer.uri.toUtf8());
  const QString inner =
      HiddenField(QStringLiteral("secret"), QString::fromLatin1(offer.secret)) +
      HiddenField(QStringLiteral("issued"), QString::number(offer.issuedMs)) +
      HiddenField(QStringLiteral("mac"), QString::fromLatin1(offer.mac)) +
      QStringLiteral("<p><label for=\"totp-code\">%1</label>\n"
                     "<input id=\"totp-code\" name=\"code\" inputmode=\"numeric\" autocomplete=\"one-time-code\" "
                     "maxlength=\"16\" required></p>\n<p><button type=\"submit\" id=\"confirm-second-factor\">%2</button></p>\n")
          .arg(Bilingual(QStringLiteral("Prvi kod iz aplikacije"), QStringLiteral("The first code from the app")),
               Bilingual(QStringLiteral("Uključi drugi faktor"), QStringLiteral("Turn the second factor on")));
  return Heading() +
         QStringLiteral("<p>%1</p>\n")
             .arg(Bilingual(QStringLiteral("Isključen. Skenirajte kod aplikacijom za potvrdu identiteta (ili unesite "
                                           "adresu ispod), pa upišite prvi kod koji ona pokaže."),
                            QStringLiteral("Off. Scan the code with an authenticator app (or enter the address below), "
                                           "then type the first code it shows."))) +
         (qr ? QStringLiteral("<p id=\"totp-qr\">%1</p>\n").arg(*qr) : QString()) +
         QStringLiteral("<p><code class=\"mono uri\" id=\"totp-uri\">%1</code></p>\n").arg(Html(offer.uri)) +
         PostForm(QLatin1String(kSecondFactorPath), QStringLiteral("confirm"), viewer, inner,
                  QStringLiteral("second-factor-set-up"));
}

// A 303 makes the browser follow with a GET, so reloading the result does not post the form again;
// the fragment lands on the section's heading id.
HttpAnswer BackToAccount() {
  HttpAnswer answer{303, "done\n", {}};
  answer.headers.emplaceBack("Location", QByteArray(kAccountPath) + "#second-factor");
  return answer;
}

// A field missing from the body gives empty bytes rather than an error, so later checks see an
// empty secret, mac or password.
QByteArray Field(const HttpRequest& request, const char* name) {
  return QueryValue(request.body, name).value_or(QString()).toUtf8();
}

}  // namespace

// factor_.of picks the form: when it is on, removal; when off, factor_ is asked for an offer to
// show.
QString SecondFactorSection::html(const HttpRequest&, const Viewer& viewer) {
  return factor_.of(viewer.user) ? OnHtml(viewer) : OfferHtml(viewer, factor_.offer(viewer.user));
}

HttpAnswer SecondFactorSection::handle(const HttpRequest& request, const Viewer& viewer) {
  // GET only redirects to the account page, where this section is rendered.
  if (request.method != "POST") return BackToAccount();
  const std::optional<QString> action = QueryValue(request.body, "action");
  if (action == QLatin1String("confirm")) return confirm(request, viewer);
  if (action == QLatin1String("remove")) return remove(request, viewer);
  return MessagePage(400, viewer, QStringLiteral("Nepoznata radnja"), QStringLiteral("Unknown action"));
}

HttpAnswer SecondFactorSection::page(int status, const Viewer& viewer, const QString& errorHtml,
                                     const QString& sectionHtml) {
  return HtmlPage(status, QStringLiteral("Drugi faktor / Second factor"), viewer,
                  QStringLiteral("<h1>%1</h1>\n").arg(Bilingual(QStringLiteral("Nalog"), QStringLiteral("Account"))) +
                      ErrorHtml(errorHtml) + sectionHtml +
                      QStringLiteral("<p><a href=\"%1\">%2</a></p>\n")
                          .arg(QLatin1String(kAccountPath),
                               Bilingual(QStringLiteral("Nazad na nalog"), QStringLiteral("Back to the account"))));
}

HttpAnswer SecondFactorSection::confirm(const HttpRequest& request, const Viewer& viewer) {
  SetUpOffer offer;
  offer.secret = Field(request, "secret");
  bool number = false;
  // A non-numeric issued field leaves number false, and confirm then gets 0 as the issue time
  // instead of a partial parse.
  offer.issuedMs = QString::fromLatin1(Field(request, "issued")).toLongLong(&number);
  offer.mac = Field(request, "mac");
  const Actor actor = audit_.actorOf(request, viewer);
  // The audit entry is built before the outcome is known and handed to confirm with the raw code
  // text; an absent code becomes an empty string.
  const SetUpOutcome outcome =
      factor_.confirm(viewer.user, offer.secret, number ? offer.issuedMs : 0, offer.mac,
                      QueryValue(request.body, "code").value_or(QString()),
                      audit_.entry(actor, viewer.scope.dealer, audit::kSecondFactorSetUp, viewer.user));
  switch (outcome) {
    case SetUpOutcome::Done: return BackToAccount();
    // The post carries no URI, so it is rebuilt from the user and the posted secret before the
    // offer is drawn again with status 422.
    case SetUpOutcome::WrongCode:
      // The same offer again: the app that read it keeps making its codes.
      offer.uri = TotpUri(viewer.user, offer.secret);
      return page(422, viewer,
                  Bilingual(QStringLiteral("Kod nije ispravan; upišite kod koji aplikacija sada pokazuje."),
                            QStringLiteral("The code is not right; type the code the app shows now.")),
                  OfferHtml(viewer, offer));
    // html renders the off state again, which asks factor_ for an offer, so the new code the
    // message mentions is on the same page.
    case SetUpOutcome::OfferExpired:
      return page(403, viewer,
                  Bilingual(QStringLiteral("Ponuda je istekla; skenirajte novi kod."),
                            QStringLiteral("The offer expired; scan the new code.")),
                  html(request, viewer));
    case SetUpOutcome::AlreadyOn:
      return page(409, viewer,
                  Bilingual(QStringLiteral("Drugi faktor je već uključen; uklonite ga pre novog."),
                            QStringLiteral("A second factor is on already; remove it before setting up another.")),
                  OnHtml(viewer));
    // NoSuchUser leaves the switch for the 404 page below.
    case SetUpOutcome::NoSuchUser: break;
  }
  return MessagePage(404, viewer, QStringLiteral("Nema takvog korisnika"), QStringLiteral("No such user"));
}

HttpAnswer SecondFactorSection::remove(const HttpRequest& request, const Viewer& viewer) {
  const Actor actor = audit_.actorOf(request, viewer);
  const std::optional<QByteArray> hash = accounts_.passwordHashOf(viewer.user);
  // A user with no stored hash is treated like a wrong password: the same failure entry and 403
  // follow.
  if (!hash || !hasher_.verify(*hash, Field(request, "password"))) {
    // The failure entry is written here directly; on success the entry goes to factor_.remove
    // instead.
    audit_.write(audit_.entry(actor, viewer.scope.dealer, audit::kSecondFactorRemovalFailed, viewer.user));
    return page(403, viewer,
                Bilingual(QStringLiteral("Pogrešna lozinka; drugi faktor je ostao uključen."),
                          QStringLiteral("Wrong password; the second factor stays on.")),
                html(request, viewer));
  }
  factor_.remove(viewer.user, audit_.entry(actor, viewer.scope.dealer, audit::kSecondFactorRemoved, viewer.user));
  return BackToAccount();
}

}  // namespace pralix::desk
