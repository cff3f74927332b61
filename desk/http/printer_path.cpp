/*
 * Finds a printer's serial and the tail that follows it in a request path. SplitSerialPath reads
 * the raw path when the request has one and the decoded path otherwise. Either way it tries the
 * tails in order, builds a fresh SerialPath for each try, and lets Fits compare the segments and
 * fill in the record id. ParsePrinterPath asks for records/{id}/raw first, then the empty tail.
 */
#include "http/printer_path.h"

#include <QByteArray>

namespace pralix::desk {
namespace {

const QString kRecordId = QStringLiteral("{id}");

// At most 18 digits keeps the value below qint64's maximum, so toLongLong cannot overflow. "0" and
// "000" give zero and are refused; "007" gives 7.
std::optional<qint64> RecordId(const QString& text) {
  if (text.isEmpty() || text.size() > 18) return std::nullopt;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  const qint64 id = text.toLongLong();
  return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// The segments match the tail; a record id it holds goes to found.
bool Fits(const QStringList& segments, const PathTail& tail, SerialPath& found) {
  // An id set here before a later segment fails is not kept, because the callers build a new found
  // for each tail.
  if (segments.size() != tail.size()) return false;
  for (qsizetype i = 0; i < tail.size(); ++i) {
    if (tail.at(i) == kRecordId) {
      found.recordId = RecordId(segments.at(i));
      if (!found.recordId) return false;
    } else if (segments.at(i) != tail.at(i)) {
      return false;
    }
  }
  return true;
}

// Only the first piece is percent-decoded; the tail pieces are compared as sent.
// "AG%2F1/records/42/raw" gives the serial "AG/1", tail 0 and id 42; an empty rest gives serial ""
// with the empty tail.
std::optional<SerialPath> FromRawPath(const QByteArray& rest, const std::vector<PathTail>& tails) {
  const QList<QByteArray> pieces = rest.split('/');
  QStringList after;
  for (qsizetype i = 1; i < pieces.size(); ++i) after += QString::fromUtf8(pieces.at(i));
  for (std::size_t t = 0; t < tails.size(); ++t) {
    SerialPath found{QString::fromUtf8(QByteArray::fromPercentEncoding(pieces.first())), t, std::nullopt};
    if (Fits(after, tails[t], found)) return found;
  }
  return std::nullopt;
}

std::optional<SerialPath> FromDecodedPath(const QString& rest, const std::vector<PathTail>& tails) {
  const QStringList segments = rest.split(QLatin1Char('/'));
  for (std::size_t t = 0; t < tails.size(); ++t) {
    // For "AG/1/records/42/raw" and tail 0, five segments less three leave "AG/1". The empty tail
    // takes the whole rest as the serial.
    const qsizetype serialSegments = segments.size() - tails[t].size();
    if (serialSegments < 1) continue;
    SerialPath found{segments.mid(0, serialSegments).join(QLatin1Char('/')), t, std::nullopt};
    if (Fits(segments.mid(serialSegments), tails[t], found)) return found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<SerialPath> SplitSerialPath(const HttpRequest& request, const QString& prefix,
                                          const std::vector<PathTail>& tails) {
  if (!request.rawPath.isEmpty()) {
    const QByteArray rawPrefix = prefix.toUtf8();
    if (!request.rawPath.startsWith(rawPrefix)) return std::nullopt;
    return FromRawPath(request.rawPath.mid(rawPrefix.size()), tails);
  }
  if (!request.path.startsWith(prefix)) return std::nullopt;
  return FromDecodedPath(request.path.mid(prefix.size()), tails);
}

std::optional<PrinterPath> ParsePrinterPath(const HttpRequest& request) {
  static const std::vector<PathTail> kTails = {{QStringLiteral("records"), kRecordId, QStringLiteral("raw")}, {}};
  const std::optional<SerialPath> path = SplitSerialPath(request, QLatin1String(kPrintersPrefix), kTails);
  if (!path) return std::nullopt;
  return PrinterPath{path->ibfm, path->recordId};
}

}  // namespace pralix::desk
