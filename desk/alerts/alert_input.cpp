/*
 * Checks the text given for alert channels and rules. Each check answers an empty string when the
 * text will do, or else one line that quotes the text with hidden characters shown. Webhook URLs
 * are checked for form, then reduced to host-and-port Endpoints and compared with the desk's
 * public URL and listen address. SMTP server text is parsed into an SmtpServer, whose url()
 * rebuilds the form libcurl takes.
 */
#include "alerts/alert_input.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include "records/finding_names.h"
#include "records/hidden_characters.h"

namespace pralix::desk {
namespace {

bool BreaksALine(QChar c) {
  // Besides hidden characters, the Unicode line and paragraph separators and any format character
  // count.
  return IsHiddenCharacter(c) || c == QChar(0x2028) || c == QChar(0x2029) || c.category() == QChar::Other_Format;
}

bool IsMarkup(QChar c) {
  return c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('&') || c == QLatin1Char('"') ||
         c == QLatin1Char('\'') || c == QLatin1Char('`');
}

// The host and port a URL or HOST:PORT text names, the host in lower case
// and without brackets.
struct Endpoint {
  QString host;
  int port = 0;
};

std::optional<Endpoint> EndpointOfUrl(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  // The default port fills in when the URL gives none, so a URL with no port and one with its
  // scheme's default port compare equal; every scheme other than https takes 80.
  const int fallback = scheme == QLatin1String("https") ? 443 : 80;
  return Endpoint{url.host().toLower(), url.port(fallback)};
}

std::optional<Endpoint> EndpointOfListen(const QString& text) {
  // The last colon splits host from port, so [::1]:8080 gives host ::1 and port 8080; a colon at
  // the very start, or no colon at all, is refused.
  const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
  if (colon <= 0) return std::nullopt;
  bool ok = false;
  const int port = text.mid(colon + 1).toInt(&ok);
  if (!ok) return std::nullopt;
  QString host = text.left(colon).toLower();
  if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
  return Endpoint{host, port};
}

bool IsLoopbackName(const QString& host) {
  // Names ending in .localhost count as loopback without a lookup; other text counts only if it
  // parses as a loopback address.
  if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

bool IsAnyAddress(const QString& host) {
  const QHostAddress address(host);
  return address == QHostAddress(QHostAddress::AnyIPv4) || address == QHostAddress(QHostAddress::AnyIPv6);
}

// Whether the target reaches the desk listening at listen.
bool ReachesListen(const Endpoint& target, const Endpoint& listen) {
  if (target.port != listen.port) return false;
  if (target.host == listen.host) return true;
  if (IsAnyAddress(listen.host)) return IsLoopbackName(target.host) || IsAnyAddress(target.host);
  return IsLoopbackName(target.host) && IsLoopbackName(listen.host);
}

}  // namespace

QString AlertNameProblem(const QString& what, const QString& name) {
  if (name.trimmed().isEmpty()) return QStringLiteral("the %1's name is empty").arg(what);
  // Length is counted in code points, so a character outside the BMP counts once, not as two
  // UTF-16 units.
  if (name.toUcs4().size() > kMaxAlertNameLength)
    return QStringLiteral("the %1's name is longer than %2 characters").arg(what).arg(kMaxAlertNameLength);
  for (const QChar c : name) {
    if (BreaksALine(c))
      return QStringLiteral("the %1's name holds a line break or a hidden character (%2)").arg(what, CodeOf(c));
    if (IsMarkup(c)) return QStringLiteral("the %1's name holds the markup character %2").arg(what, QString(c));
  }
  return QString();
}

QString WebhookUrlProblem(const QString& text, const DeskAddresses& desk) {
  const QString shown = ShowHiddenCharacters(text);
  // Spaces, control characters, DEL and anything beyond ASCII are refused before the URL is
  // parsed.
  for (const QChar c : text)
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
      return QStringLiteral("\"%1\" is not a webhook URL: a space or a character beyond ASCII").arg(shown);
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return QStringLiteral("\"%1\" is not a webhook URL: http:// or https:// expected").arg(shown);
  if (url.host().isEmpty()) return QStringLiteral("\"%1\" is not a webhook URL: it names no host").arg(shown);
  if (!url.userInfo().isEmpty())
    return QStringLiteral("\"%1\" is not a webhook URL: a user or password in it would be sent in the clear").arg(shown);
  // The checks above require exactly what EndpointOfUrl requires, so target always holds a value
  // here.
  const std::optional<Endpoint> target = EndpointOfUrl(text);
  const std::optional<Endpoint> publicUrl = desk.publicUrl.isEmpty() ? std::nullopt : EndpointOfUrl(desk.publicUrl);
  const std::optional<Endpoint> listen = desk.listen.isEmpty() ? std::nullopt : EndpointOfListen(desk.listen);
  // Against the public URL only host and port are compared, not the scheme or path.
  const bool atPublic = publicUrl && target->host == publicUrl->host && target->port == publicUrl->port;
  if (atPublic || (listen && ReachesListen(*target, *listen)))
    return QStringLiteral("\"%1\" points at the desk itself").arg(shown);
  return QString();
}

QString EmailAddressProblem(const QString& address) {
  static const QRegularExpression kAddress(QStringLiteral(
      "^[A-Za-z0-9!#$%*+/=?^_{|}~.'&-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
  const QString shown = ShowHiddenCharacters(address);
  if (address.size() > 254) return QStringLiteral("\"%1\" is not an e-mail address: longer than 254 characters").arg(shown);
  // The regex keeps dots in the domain between labels but allows them anywhere in the local part,
  // so a leading dot, a double dot and a dot just before @ are refused separately; a..b@c fails.
  if (!kAddress.match(address).hasMatch() || address.startsWith(QLatin1Char('.')) ||
      address.contains(QLatin1String("..")) || address.contains(QLatin1String(".@")))
    return QStringLiteral("\"%1\" is not an e-mail address: local@domain expected").arg(shown);
  return QString();
}

QString SmtpServer::url() const {
  const bool ipv6 = host.contains(QLatin1Char(':'));
  return QStringLiteral("%1://%2:%3")
      .arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"),
           ipv6 ? QLatin1Char('[') + host + QLatin1Char(']') : host)
      .arg(port);
}

std::optional<SmtpServer> ParseSmtpServer(const QString& text, QString* problem) {
  const QString shown = ShowHiddenCharacters(text);
  const auto refuse = [&](const QString& why) {
    if (problem) *problem = QStringLiteral("--smtp needs smtp://HOST:PORT or smtps://HOST:PORT, not \"%1\"%2").arg(shown, why);
    return std::nullopt;
  };
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("smtp") && scheme != QLatin1String("smtps"))) return refuse(QString());
  // QUrl::port gives -1 when no port is written, so the port must be given explicitly.
  if (url.host().isEmpty() || url.port() <= 0) return refuse(QStringLiteral(": the host and port are needed"));
  if (!url.userInfo().isEmpty()) return refuse(QStringLiteral(": give the user with --user"));
  if (!(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery() || url.hasFragment())
    return refuse(QStringLiteral(": nothing after the port"));
  // url.host() has no brackets for an IPv6 host; url() puts them back.
  return SmtpServer{scheme == QLatin1String("smtps"), url.host(), url.port()};
}

QString RuleFindingsProblem(const QStringList& findings) {
  if (findings.isEmpty()) return QStringLiteral("the rule names no finding");
  QStringList seen;
  for (const QString& finding : findings) {
    if (!IsFindingName(finding))
      return QStringLiteral("\"%1\" is not a finding: one of %2")
          .arg(ShowHiddenCharacters(finding), FindingNames().join(QStringLiteral(", ")));
    // Duplicates are matched exactly, and the first bad or repeated finding is the one reported.
    if (seen.contains(finding)) return QStringLiteral("the rule names %1 twice").arg(finding);
    seen += finding;
  }
  return QString();
}

std::optional<int> ParseRuleDays(const QString& text, QString* problem) {
  bool ok = false;
  const int days = text.toInt(&ok);
  // toInt accepts a leading plus, so +5 is refused here explicitly.
  if (ok && days >= 1 && days <= 3650 && !text.startsWith(QLatin1Char('+'))) return days;
  if (problem) *problem = QStringLiteral("--days needs a number of days from 1 to 3650, not \"%1\"").arg(ShowHiddenCharacters(text));
  return std::nullopt;
}

}  // namespace pralix::desk
