/*
 * Builds the plain-text alert e-mail for an AlertEvent. AlertEmailSubject names the finding, the
 * printer and the verb. BodyText writes either a short test notice or the event's details,
 * forecast, record values and printer page address. AlertEmailMessage puts fixed headers in front
 * of that body. A non-ASCII subject is wrapped as an encoded word, and the body goes out as raw
 * UTF-8 with every line ending in CRLF.
 */
#include "alerts/alert_email.h"

#include <QDateTime>
#include <QLocale>

#include "diagdata/diagdata_fields.h"
#include "records/utc_time.h"

namespace pralix::desk {
namespace {

bool IsAscii(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x80) return false;
  return true;
}

// A header's text: as it is when ASCII, else an RFC 2047 encoded word.
QByteArray HeaderText(const QString& text) {
  // The whole subject becomes one Base64 word, not only its non-ASCII part.
  if (IsAscii(text)) return text.toLatin1();
  return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QString OrNone(const QString& text) { return text.isEmpty() ? QStringLiteral("none") : text; }

QString BodyText(const AlertEvent& event, const QString& publicUrl) {
  if (event.isTest())
    return QStringLiteral("This is a test of the alert channel %1 sent by Pralix Desk at %2.\n")
        .arg(event.channelName, FormatRfc3339(event.happenedAtMs));
  QString text;
  text += QStringLiteral("Printer %1: %2 %3").arg(event.ibfm, event.finding, EventVerb(event));
  if (event.days > 0) text += QStringLiteral(" (%1 days)").arg(event.days);
  text += QStringLiteral(" at %1.\n").arg(FormatRfc3339(event.happenedAtMs));
  // Only a change carries before and after values; an empty one is printed as none.
  if (event.type == QLatin1String("printer.changed"))
    text += QStringLiteral("Before: %1\nAfter: %2\n").arg(OrNone(event.beforeValue), OrNone(event.afterValue));
  // Here only a null dealer means the admins; an empty but non-null one prints as empty.
  text += QStringLiteral("\nDealer: %1\n").arg(event.dealer.isNull() ? QStringLiteral("none (admins)") : event.dealer);
  text += QStringLiteral("Free Z reaches 45 around: %1\n").arg(OrNone(event.freeZ45On));
  text += QStringLiteral("Runs out around: %1\n").arg(OrNone(event.runsOutOn));
  if (event.values) {
    text += QStringLiteral("\nValues of the record");
    if (event.recordReceivedAtMs) text += QStringLiteral(" received %1").arg(FormatRfc3339(*event.recordReceivedAtMs));
    text += QStringLiteral(":\n");
    // One line per field, with the name from kDiagDataFieldNames and the value at the same index
    // in values.
    for (int i = 0; i < kDiagDataFieldCount; ++i)
      text += QStringLiteral("  %1: %2\n").arg(QLatin1String(kDiagDataFieldNames[std::size_t(i)]), (*event.values)[std::size_t(i)]);
  }
  const QString url = PrinterUrl(publicUrl, event.ibfm);
  if (!url.isEmpty()) text += QStringLiteral("\nPrinter page: %1\n").arg(url);
  return text;
}

// Lines ending in CRLF, none starting with a lone "." left to the server:
// libcurl doubles leading dots itself.
QByteArray CrLf(const QString& text) {
  QByteArray bytes = text.toUtf8();
  // Order matters: CRLF and lone CR are first turned into LF, so the last step cannot yield CR CR
  // LF; "a CRLF b CR c" becomes "a CRLF b CRLF c".
  bytes.replace("\r\n", "\n");
  bytes.replace('\r', "\n");
  bytes.replace("\n", "\r\n");
  return bytes;
}

}  // namespace

QString AlertEmailSubject(const AlertEvent& event) {
  if (event.isTest()) return QStringLiteral("Pralix Desk: test of channel %1").arg(event.channelName);
  return QStringLiteral("Pralix Desk: %1 %2 %3").arg(event.finding, event.ibfm, EventVerb(event));
}

QByteArray AlertEmailMessage(const AlertEvent& event, const EmailEnvelope& envelope, const QString& publicUrl) {
  const QDateTime date = QDateTime::fromMSecsSinceEpoch(envelope.dateMs, Qt::UTC);
  QByteArray message;
  // English names whatever the desk's locale, as RFC 5322 wants them.
  message += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss +0000")).toLatin1() + "\r\n";
  // Addresses go in angle brackets with no display name; several recipients are joined by a comma
  // and a space.
  message += "From: <" + envelope.from.toLatin1() + ">\r\n";
  QByteArrayList to;
  for (const QString& address : envelope.to) to += "<" + address.toLatin1() + ">";
  message += "To: " + to.join(", ") + "\r\n";
  message += "Message-ID: <" + envelope.messageId.toLatin1() + ">\r\n";
  message += "Subject: " + HeaderText(AlertEmailSubject(event)) + "\r\n";
  message += "MIME-Version: 1.0\r\n";
  message += "Content-Type: text/plain; charset=UTF-8\r\n";
  // 8bit because the body is the UTF-8 text as it is, not re-encoded.
  message += "Content-Transfer-Encoding: 8bit\r\n";
  message += "\r\n";
  message += CrLf(BodyText(event, publicUrl));
  return message;
}

}  // namespace pralix::desk
