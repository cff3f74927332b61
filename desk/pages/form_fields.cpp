/*
 * Builds the HTML pieces that forms which change something share: escaped hidden inputs, the csrf
 * input carrying the viewer's token, a POST form around fields the caller wrote, role labels, and
 * the notice and error paragraphs. Every attribute value passes through Html(), but inner and the
 * notice or error HTML are inserted as given, so callers must escape those themselves.
 */
#include "pages/form_fields.h"

#include "pages/html_text.h"

namespace pralix::desk {

QString HiddenField(const QString& name, const QString& value) {
  return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">").arg(Html(name), Html(value));
}

QString CsrfField(const Viewer& viewer) {
  // The token's bytes are read as Latin-1 and then escaped like any other value.
  return HiddenField(QLatin1String(kCsrfField), QString::fromLatin1(viewer.csrfToken));
}

QString PostForm(const QString& path, const QString& what, const Viewer& viewer, const QString& inner, const QString& id,
                 const QString& cssClass) {
  QString attributes;
  if (!id.isEmpty()) attributes += QStringLiteral(" id=\"%1\"").arg(Html(id));
  if (!cssClass.isEmpty()) attributes += QStringLiteral(" class=\"%1\"").arg(Html(cssClass));
  // The csrf and action inputs come before inner, so each form built here carries both, whatever
  // fields the caller adds.
  return QStringLiteral("<form method=\"post\" action=\"%1\"%2>").arg(Html(path), attributes) + CsrfField(viewer) +
         HiddenField(QStringLiteral("action"), what) + inner + QStringLiteral("</form>");
}

QString RoleLabel(Role role) {
  switch (role) {
    case Role::Admin: return Bilingual(QStringLiteral("Administrator"), QStringLiteral("Admin"));
    case Role::DealerAdmin: return Bilingual(QStringLiteral("Administrator servisa"), QStringLiteral("Dealer admin"));
    case Role::Technician: return Bilingual(QStringLiteral("Tehničar"), QStringLiteral("Technician"));
  }
  // Reached only for a value outside the three roles, which yields an empty label.
  return QString();
}

QString NoticeHtml(const QString& html) {
  // Empty input gives an empty string, so no blank paragraph appears; the fixed id expects at most
  // one notice per page.
  return html.isEmpty() ? QString() : QStringLiteral("<p class=\"notice\" id=\"notice\" role=\"status\">%1</p>\n").arg(html);
}

QString ErrorHtml(const QString& html) {
  return html.isEmpty() ? QString() : QStringLiteral("<p class=\"error\" id=\"error\" role=\"alert\">%1</p>\n").arg(html);
}

}  // namespace pralix::desk
