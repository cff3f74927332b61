/*
 * Renders the sign-in's code step as one bilingual HTML page: an optional alert with the escaped
 * message, then a form that posts the code to /login/code, carrying the form token and the next
 * path in hidden fields, and a link to start again.
 */
#include "auth/code_page.h"

#include "auth/login_next.h"
#include "auth/login_page.h"

namespace pralix::desk {

QByteArray CodePageHtml(const QByteArray& formToken, const QString& next, const QString& message) {
  QString html = QStringLiteral(
      "<!DOCTYPE html>\n"
      "<html lang=\"sr\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Pralix Desk \u2014 Kod / Code</title>\n"
      "<link rel=\"stylesheet\" href=\"/desk.css\">\n</head>\n"
      "<body class=\"login\">\n<main>\n<h1>Pralix Desk</h1>\n");
  // An empty message leaves out the paragraph; any other is HTML-escaped and marked role="alert".
  if (!message.isEmpty()) html += QStringLiteral("<p class=\"error\" role=\"alert\">%1</p>\n").arg(HtmlEscaped(message));
  // next passes through SafeLocalPath before it is escaped, so the hidden field holds only what
  // that function returns; the Latin-1 form token is escaped the same way, and the code field
  // takes at most 16 characters.
  html += QStringLiteral(
              "<form method=\"post\" action=\"/login/code\">\n"
              "<input type=\"hidden\" name=\"csrf\" value=\"%1\">\n"
              "<input type=\"hidden\" name=\"next\" value=\"%2\">\n"
              "<p><label for=\"code\">Kod iz aplikacije za potvrdu identiteta / "
              "Code from your authenticator app</label>\n"
              "<input id=\"code\" name=\"code\" inputmode=\"numeric\" autocomplete=\"one-time-code\" "
              "maxlength=\"16\" required autofocus></p>\n"
              "<p><button type=\"submit\">Potvrdi / Confirm</button></p>\n"
              "</form>\n"
              "<p><a href=\"/login\">Prijava ispo\u010detka / Start the sign-in again</a></p>\n"
              "</main>\n</body>\n</html>\n")
              .arg(HtmlEscaped(QString::fromLatin1(formToken)), HtmlEscaped(SafeLocalPath(next)));
  return html.toUtf8();
}

}  // namespace pralix::desk
