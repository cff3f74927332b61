#pragma once
// What "channel add" and "rule add" take: names, a webhook's address, e-mail
// addresses, the SMTP server and the findings a rule names.  Each check
// answers empty when the text will do, else the problem as one line.

#include <QString>
#include <QStringList>
#include <optional>

namespace pralix::desk {

inline constexpr int kMaxAlertNameLength = 64;

// A channel's or a rule's name: 1 to 64 characters, none of < > & " ' `
// (it is shown in pages and e-mail), no control, hidden or line-breaking
// character, not only spaces.  what: "channel" or "rule".
QString AlertNameProblem(const QString& what, const QString& name);

// Where the desk itself answers, as far as the caller knows: serve's
// --public-url and its listen address (HOST:PORT).  Either may be empty.
struct DeskAddresses {
  QString publicUrl;
  QString listen;
};

// An http or https URL with a host, no user or password in it, that does not
// point at the desk itself (its public URL's host and port, or its listen
// address; a desk listening on 0.0.0.0 or :: also answers on loopback).
QString WebhookUrlProblem(const QString& url, const DeskAddresses& desk);

// local@domain in printable ASCII, at most 254 characters, nothing that
// would end a header or open another address (no space, comma, < > " ;).
QString EmailAddressProblem(const QString& address);

struct SmtpServer {
  bool implicitTls = false;  // smtps://
  QString host;
  int port = 0;

  // "smtp://HOST:PORT" or "smtps://HOST:PORT", as libcurl takes it.
  QString url() const;
};

// smtp://HOST:PORT or smtps://HOST:PORT, nothing after the port.
std::optional<SmtpServer> ParseSmtpServer(const QString& text, QString* problem);

// The findings a rule names, split on commas: each a finding the desk
// knows (records/finding_names.h), none twice, at least one.
QString RuleFindingsProblem(const QStringList& findings);
// --days N: 1 to 3650.
std::optional<int> ParseRuleDays(const QString& text, QString* problem);

}  // namespace pralix::desk
