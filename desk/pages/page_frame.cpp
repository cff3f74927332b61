/*
 * Wraps a page's main HTML in the shared document: a head with the escaped title and stylesheet, a
 * top bar whose links depend on the viewer's role, and a UTF-8 body sent with no-store caching.
 * MessagePage builds a one-heading page on HtmlPage, and DayText and MinuteText format the times
 * the pages show.
 */
#include "pages/page_frame.h"

#include <QDateTime>

#include "pages/desk_stylesheet.h"
#include "pages/html_text.h"
#include "records/utc_time.h"

namespace pralix::desk {
namespace {

// Where a signed-in person manages their account, with a role that
// manages people the people and the audit log, and an admin the dealers.
QString PeopleLinks(const Viewer& viewer) {
  QString html = QStringLiteral("<nav class=\"people\">");
  // Dealers are the maker's to manage.
  if (viewer.scope.role == Role::Admin)
    html += QStringLiteral("<a id=\"nav-dealers\" href=\"/dealers\">%1</a> ")
                .arg(Bilingual(QStringLiteral("Servisi"), QStringLiteral("Dealers")));
  // People and Audit log appear or vanish together; the Account link after them is added for every
  // signed-in viewer.
  if (viewer.scope.mayManagePeople())
    html += QStringLiteral("<a id=\"nav-users\" href=\"/users\">%1</a> <a id=\"nav-audit\" href=\"/audit\">%2</a> ")
                .arg(Bilingual(QStringLiteral("Korisnici"), QStringLiteral("People")),
                     Bilingual(QStringLiteral("Dnevnik"), QStringLiteral("Audit log")));
  return html + QStringLiteral("<a id=\"nav-account\" href=\"/account\">%1</a></nav>\n")
                    .arg(Bilingual(QStringLiteral("Nalog"), QStringLiteral("Account")));
}

QString TopBar(const Viewer& viewer) {
  QString html = QStringLiteral("<header class=\"top\"><a class=\"home\" href=\"/\">Pralix Desk</a>\n");
  // A viewer with an empty user name is treated as signed out and gets only the home link: no
  // people links and no logout form.
  if (!viewer.user.isEmpty()) html += PeopleLinks(viewer);
  // The logout form writes its csrf input inline, escaped as CsrfField does, since the gate
  // refuses a POST without the token.
  if (!viewer.user.isEmpty())
    html += QStringLiteral("<form class=\"logout\" method=\"post\" action=\"%1\"><span class=\"user\" id=\"user\">%2</span>"
                           "<input type=\"hidden\" name=\"%3\" value=\"%4\"><button type=\"submit\" id=\"logout\">%5</button></form>\n")
                .arg(QLatin1String(kLogoutPath), Html(viewer.user), QLatin1String(kCsrfField),
                     Html(QString::fromLatin1(viewer.csrfToken)), Bilingual(QStringLiteral("Odjava"), QStringLiteral("Log out")));
  return html + QStringLiteral("</header>\n");
}

}  // namespace

HttpAnswer HtmlPage(int status, const QString& title, const Viewer& viewer, const QString& main) {
  QString html = QStringLiteral(
                     "<!DOCTYPE html>\n<html lang=\"sr\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                     "<title>%1 · Pralix Desk</title>\n<link rel=\"stylesheet\" href=\"%2\">\n</head>\n<body>\n")
                     .arg(Html(title), QLatin1String(kStylesheetPath));
  // main is appended unescaped, so whatever builds it must already have passed every outside value
  // through Html().
  html += TopBar(viewer) + QStringLiteral("<main>\n") + main + QStringLiteral("</main>\n</body>\n</html>\n");
  HttpAnswer answer;
  answer.status = status;
  answer.body = html.toUtf8();
  // no-store keeps pages that show one viewer's data and csrf token out of browser and proxy
  // caches.
  answer.headers = {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}};
  return answer;
}

HttpAnswer MessagePage(int status, const Viewer& viewer, const QString& serbian, const QString& english) {
  // The title is plain text joined with " / " and escaped once by HtmlPage; the heading uses
  // Bilingual, so both languages are escaped there too.
  return HtmlPage(status, serbian + QStringLiteral(" / ") + english, viewer,
                  QStringLiteral("<h1 id=\"message\">%1</h1>\n<p><a href=\"/\">%2</a></p>\n")
                      .arg(Bilingual(serbian, english), Bilingual(QStringLiteral("Štampači"), QStringLiteral("Printers"))));
}

QString DayText(qint64 ms) { return FormatDay(ms); }

QString MinuteText(qint64 ms) {
  // Minute precision, always in UTC: 0 ms gives "1970-01-01 00:00".
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace pralix::desk
