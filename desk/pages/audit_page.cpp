/*
 * Renders the audit log as a table with keyset paging and handles its GET. The role is checked
 * first, and a refusal is itself written to the audit trail. The read is then limited to the
 * viewer's dealer unless the viewer sees every printer, and it starts where the before parameter
 * says. One entry more than a page is read, so the pager knows whether an older page exists. The
 * last entry shown becomes the cursor for that page.
 */
#include "pages/audit_page.h"

#include <QDateTime>

#include "pages/html_text.h"
#include "pages/page_frame.h"
#include "records/fleet_filter.h"
#include "store/desk_store.h"

namespace pralix::desk {
namespace {

// Whole seconds in UTC; the milliseconds are not shown.
QString SecondText(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Time, a dot, then the id, the form ParseAuditCursor reads back: atMs 5000 with id 7 gives
// "5000.7".
QString CursorText(const AuditCursor& cursor) { return QStringLiteral("%1.%2").arg(cursor.atMs).arg(cursor.id); }

}  // namespace

std::optional<AuditCursor> ParseAuditCursor(const QString& text) {
  // Text without exactly one dot does not give two parts and yields no cursor, so "12" and "1.2.3"
  // both fail.
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 2) return std::nullopt;
  qint64 numbers[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    // Digits only: no sign, no spaces.
    if (parts[i].isEmpty() || parts[i].size() > 18) return std::nullopt;
    for (const QChar c : parts[i])
      if (c < u'0' || c > u'9') return std::nullopt;
    numbers[i] = parts[i].toLongLong();
  }
  return AuditCursor{numbers[0], numbers[1]};
}

QString AuditPageMain(const AuditView& view) {
  QString html = QStringLiteral("<h1>%1</h1>\n").arg(Bilingual(QStringLiteral("Dnevnik radnji"), QStringLiteral("Audit log")));
  html += QStringLiteral("<p class=\"note\">%1</p>\n")
              .arg(Bilingual(QStringLiteral("Najnovije prvo; vreme je UTC."), QStringLiteral("Newest first; times are UTC.")));
  html += QStringLiteral("<table id=\"audit\" class=\"audit\">\n<thead><tr>");
  for (const auto& [serbian, english] : {std::pair("Vreme", "Time"), std::pair("Ko", "Actor"), std::pair("Servis", "Dealer"),
                                         std::pair("Radnja", "Action"), std::pair("Adresa", "Address"), std::pair("Detalji", "Detail")})
    html += QStringLiteral("<th>%1</th>").arg(Bilingual(QString::fromUtf8(serbian), QString::fromUtf8(english)));
  html += QStringLiteral("</tr></thead>\n<tbody>\n");
  for (const AuditEntry& entry : view.entries)
    html += QStringLiteral("<tr><td class=\"at\">%1</td><td class=\"actor\">%2</td><td class=\"dealer mono\">%3</td>"
                           "<td class=\"action\">%4</td><td class=\"address mono\">%5</td><td class=\"detail\">%6</td></tr>\n")
                .arg(SecondText(entry.atMs), Html(entry.actor), Html(entry.dealer), Html(entry.action), Html(entry.address),
                     Html(entry.detail));
  html += QStringLiteral("</tbody>\n</table>\n<nav class=\"pager\">");
  // A page reached through a cursor links back to the newest page; the newest page has no such
  // link.
  if (!view.first)
    html += QStringLiteral("<a id=\"newer\" href=\"%1\">%2</a>")
                .arg(QLatin1String(kAuditPath), Bilingual(QStringLiteral("← Najnovije"), QStringLiteral("Newest")));
  // The older link carries the cursor of the last entry shown, so the next read starts just past
  // it.
  if (view.older)
    html += QStringLiteral("<a id=\"older\" href=\"%1?before=%2\">%3</a>")
                .arg(QLatin1String(kAuditPath), CursorText(*view.older), Bilingual(QStringLiteral("Starije →"), QStringLiteral("Older")));
  return html + QStringLiteral("</nav>\n");
}

HttpAnswer AuditPage::handle(const HttpRequest& request, const Viewer& viewer) {
  const Actor actor = audit_.actorOf(request, viewer);
  if (!viewer.scope.mayManagePeople()) {
    audit_.refused(actor, QStringLiteral("view %1").arg(QLatin1String(kAuditPath)));
    return MessagePage(403, viewer, QStringLiteral("Vaša uloga ne čita dnevnik"), QStringLiteral("Your role does not read the audit log"));
  }
  const std::optional<QString> dealer =
      viewer.scope.seesEveryPrinter() ? std::nullopt : std::optional<QString>(viewer.scope.dealer);
  // A missing or malformed before reads as the newest page, not as an error.
  const std::optional<AuditCursor> before = ParseAuditCursor(QueryValue(request.query, "before").value_or(QString()));
  AuditView view;
  view.first = !before;
  try {
    // With a page size of 50, 51 entries are asked for.
    view.entries = log_.newestFirst(before, dealer, kAuditPageSize + 1);
  } catch (const StoreFailure&) {
    return MessagePage(503, viewer, QStringLiteral("Baza podataka se ne odaziva; pokušajte ponovo"),
                       QStringLiteral("The database failed; try again"));
  }
  // One more than a page was read: whether there is an older page.
  if (int(view.entries.size()) > kAuditPageSize) {
    view.entries.resize(kAuditPageSize);
    // With 51 read, the 51st is dropped and the 50th's time and id become the cursor; 50 or fewer
    // give no older link.
    view.older = AuditCursor{view.entries.back().atMs, view.entries.back().id};
  }
  return HtmlPage(200, QStringLiteral("Dnevnik / Audit log"), viewer, AuditPageMain(view));
}

}  // namespace pralix::desk
