/*
 * Maps each people-management outcome to an HTTP status and a bilingual HTML explanation. Both
 * functions switch on the same status, so a page can answer an outcome with a matching code and
 * text; each switch names every PeopleStatus listed here and falls back only for a value outside
 * them.
 */
#include "pages/people_messages.h"

#include "pages/html_text.h"

namespace pralix::desk {

int StatusFor(PeopleStatus status) {
  switch (status) {
    case PeopleStatus::Done: return 200;
    case PeopleStatus::Invalid:
    // Input that cannot be accepted answers 400, and that includes naming a dealer that does not
    // exist.
    case PeopleStatus::NoSuchDealer: return 400;
    case PeopleStatus::Refused:
    case PeopleStatus::WrongPassword: return 403;
    case PeopleStatus::NotFound:
    case PeopleStatus::LinkUnknown: return 404;
    case PeopleStatus::NameTaken:
    // 409 marks a conflict with what already exists: a name in use, or an attempt to change one's
    // own account through a page meant for others.
    case PeopleStatus::OwnAccount: return 409;
    case PeopleStatus::LinkUsed:
    case PeopleStatus::LinkExpired: return 410;
    // A hashing failure is 503, a state that may pass on retry, unlike the 4xx answers that need
    // different input.
    case PeopleStatus::HashFailed: return 503;
  }
  // Reached only for a value outside the enumeration.
  return 500;
}

QString ProblemHtml(const PeopleOutcome& outcome) {
  switch (outcome.status) {
    case PeopleStatus::Done: return QString();
    case PeopleStatus::Invalid:
      return Bilingual(QStringLiteral("Neispravan unos"), QStringLiteral("Not accepted")) + QStringLiteral(": ") +
             Html(outcome.problem);
    case PeopleStatus::NameTaken:
      // outcome.name is placed into the plain text before Bilingual escapes it, so a name
      // containing markup shows as text.
      return Bilingual(QStringLiteral("Ime %1 je zauzeto.").arg(outcome.name), QStringLiteral("The name %1 is taken.").arg(outcome.name));
    case PeopleStatus::NoSuchDealer: return Bilingual(QStringLiteral("Nema takvog servisa."), QStringLiteral("No such dealer."));
    case PeopleStatus::NotFound:
      return Bilingual(QStringLiteral("Nema osobe ni tokena %1.").arg(outcome.name), QStringLiteral("No person or token %1.").arg(outcome.name));
    case PeopleStatus::Refused:
      return Bilingual(QStringLiteral("Vaša uloga to ne dozvoljava; ništa nije promenjeno."),
                       QStringLiteral("Your role does not allow this; nothing was changed."));
    case PeopleStatus::OwnAccount:
      return Bilingual(QStringLiteral("Svoj nalog menjate na strani Nalog."),
                       QStringLiteral("Your own account is changed on the Account page."));
    case PeopleStatus::WrongPassword:
      return Bilingual(QStringLiteral("Trenutna lozinka nije tačna."), QStringLiteral("The current password is wrong."));
    case PeopleStatus::LinkUnknown:
      return Bilingual(QStringLiteral("Ova veza ne postoji."), QStringLiteral("This link does not exist."));
    case PeopleStatus::LinkUsed:
      return Bilingual(QStringLiteral("Ova veza je već iskorišćena; zatražite novu."),
                       QStringLiteral("This link was used already; ask for a new one."));
    case PeopleStatus::LinkExpired:
      return Bilingual(QStringLiteral("Ova veza je istekla (važi 24 sata); zatražite novu."),
                       QStringLiteral("This link has expired (it works for 24 hours); ask for a new one."));
    case PeopleStatus::HashFailed:
      return Bilingual(QStringLiteral("Lozinka se sada ne može obraditi; pokušajte ponovo."),
                       QStringLiteral("The password cannot be processed now; try again."));
  }
  return QString();
}

}  // namespace pralix::desk
