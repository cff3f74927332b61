#include "http/request_framing.h"

#include "records/request_headers.h"

namespace pralix::desk {
namespace {

FramingVerdict Refuse(int status, const QByteArray& reason) { return {status, reason, false, 0}; }

bool IsTokenChar(char c) {
  static const QByteArray kSeparators = "()<>@,;:\\\"/[]?={} \t";
  return c > 32 && c < 127 && !kSeparators.contains(c);
}

bool IsToken(const QByteArray& name) {
  if (name.isEmpty()) return false;
  for (const char c : name)
    if (!IsTokenChar(c)) return false;
  return true;
}

// A value may hold visible characters, spaces and tabs, and bytes of
// UTF-8 text; a lone CR or LF inside it is a second header in disguise.
bool IsFieldValue(const QByteArray& value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 127 || (byte < 32 && byte != '\t')) return false;
  }
  return true;
}

}  // namespace

FramingVerdict JudgeFraming(const QByteArray& target, const HeaderList& headers, const HttpLimits& limits) {
  if (target.size() > limits.maxTargetBytes) return Refuse(414, "the address is over 8 KiB");
  if (headers.size() > limits.maxHeaderLines) return Refuse(431, "more than 100 header lines");
  qint64 headerBytes = 0;
  for (const auto& [name, value] : headers) headerBytes += name.size() + value.size() + 4;  // ": " and CRLF
  if (headerBytes > limits.maxHeaderBytes) return Refuse(431, "the headers are over 32 KiB");

  QList<QByteArray> lengths;
  QList<QByteArray> codings;
  for (const auto& [name, value] : headers) {
    if (!IsToken(name)) return Refuse(400, "a header line without a proper name");
    if (!IsFieldValue(value)) return Refuse(400, "a header value with a control character");
    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) lengths += value.trimmed();
    if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) codings += value.trimmed();
  }
  if (!codings.isEmpty() && !lengths.isEmpty()) return Refuse(400, "both Content-Length and Transfer-Encoding");
  if (lengths.size() > 1) return Refuse(400, "more than one Content-Length");
  if (codings.size() > 1) return Refuse(501, "more than one Transfer-Encoding");
  if (!codings.isEmpty()) {
    // Only chunked by itself: a coding listed before it would have to be
    // undone, and one after it would leave the body's end unknown.
    if (codings.front().compare("chunked", Qt::CaseInsensitive) != 0)
      return Refuse(501, "the only transfer coding taken is chunked");
    return {0, {}, true, 0};
  }
  if (lengths.isEmpty()) return {0, {}, false, 0};
  const std::optional<qint64> length = ParseContentLength(lengths.front());
  if (!length) return Refuse(400, "Content-Length is not a number");
  if (*length > limits.maxBodyBytes) return Refuse(413, "body over 64 KiB");
  return {0, {}, false, *length};
}

}  // namespace pralix::desk
