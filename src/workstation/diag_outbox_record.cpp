/*
 * Writes and reads the record file format: a fixed first line, a head of "key: value" lines (test
 * time, headers, body length and the body's SHA-256), a blank line, the body bytes, then a fixed
 * last line. ParseOutboxRecord accepts only a file whose framing, keys, length and digest all
 * check out.
 */
#include "workstation/diag_outbox_record.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace pralix {
namespace {

constexpr char kFirstLine[] = "PRALIX-DIAGDATA-RECORD 1\n";
constexpr char kLastLine[] = "\nEND-PRALIX-DIAGDATA-RECORD\n";

QByteArray BodyDigest(const QByteArray& body) {
  return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
}

// A header line must not be able to end the head or start a new line.
bool SafeHeaderText(const QByteArray& text) { return !text.contains('\n') && !text.contains('\r'); }

}  // namespace

bool IsOutboxRecordFileName(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^\\d{8}T\\d{9}Z-\\d{4}\\.diagdata$"));
  return pattern.match(name).hasMatch();
}

QByteArray SerializeOutboxRecord(const OutboxRecord& record) {
  QByteArray file = kFirstLine;
  // Milliseconds are kept so the test time reads back unchanged.
  file += "test-time: " + record.testTime.toString(Qt::ISODateWithMs).toLatin1() + '\n';
  for (const auto& [name, value] : record.headers) {
    // Reading splits a header at its first ": ", so a colon in a name would move the split; such
    // headers, and any with line breaks, are dropped.
    if (SafeHeaderText(name) && SafeHeaderText(value) && !name.contains(':')) file += "header: " + name + ": " + value + '\n';
  }
  file += "body-length: " + QByteArray::number(record.body.size()) + '\n';
  file += "body-sha256: " + BodyDigest(record.body) + '\n';
  // No head line holds a line break, so this blank line is the first "\n\n" the parser finds, even
  // when the body holds one.
  file += '\n';
  file += record.body;
  file += kLastLine;
  return file;
}

std::optional<OutboxRecord> ParseOutboxRecord(const QByteArray& file) {
  if (!file.startsWith(kFirstLine) || !file.endsWith(kLastLine)) return std::nullopt;
  // sizeof counts the terminating zero, hence the minus one.
  const qsizetype headStart = qsizetype(sizeof kFirstLine) - 1;
  const qsizetype headEnd = file.indexOf("\n\n", headStart);
  if (headEnd < 0) return std::nullopt;

  OutboxRecord record;
  qint64 length = -1;
  QByteArray digest;
  const QByteArray head = file.mid(headStart, headEnd - headStart);
  for (const QByteArray& line : head.split('\n')) {
    const qsizetype colon = line.indexOf(": ");
    if (colon < 0) return std::nullopt;
    const QByteArray key = line.left(colon);
    const QByteArray value = line.mid(colon + 2);
    if (key == "test-time") {
      record.testTime = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
    } else if (key == "header") {
      const qsizetype split = value.indexOf(": ");
      // An empty header name is refused.
      if (split <= 0) return std::nullopt;
      record.headers.append({value.left(split), value.mid(split + 2)});
    } else if (key == "body-length") {
      bool ok = false;
      length = value.toLongLong(&ok);
      if (!ok) return std::nullopt;
    } else if (key == "body-sha256") {
      digest = value;
    } else {
      return std::nullopt;
    }
  }
  const qsizetype bodyStart = headEnd + 2;
  // Example: a 200-byte file whose head ends at 150 puts the body at 152, and the 28-byte last
  // line leaves 20 body bytes, which must equal body-length.
  const qsizetype bodyLength = file.size() - bodyStart - (qsizetype(sizeof kLastLine) - 1);
  if (!record.testTime.isValid() || length < 0 || bodyLength != length) return std::nullopt;
  record.body = file.mid(bodyStart, bodyLength);
  // A missing body-sha256 leaves the digest empty, so the file is refused.
  if (BodyDigest(record.body) != digest) return std::nullopt;
  return record;
}

}  // namespace pralix
