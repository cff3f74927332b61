/*
 * Reads a posted body into one list of named fields, whether urlencoded or multipart.
 * ReadPostedForm picks the reader by the media type, and field and text look up the first field of
 * a name.
 */
#include "records/posted_form.h"

namespace pralix::desk {
namespace {

// Plus becomes space before percent-decoding, so a sent "%2B" stays a plus.
QByteArray Decoded(const QByteArray& text) { return QByteArray::fromPercentEncoding(QByteArray(text).replace('+', ' ')); }

PostedForm UrlEncoded(const QByteArray& body) {
  PostedForm form;
  for (const QByteArray& pair : body.split('&')) {
    // Empty pieces, as from "a=1&&b=2" or a trailing "&", add no field.
    if (pair.isEmpty()) continue;
    const qsizetype equals = pair.indexOf('=');
    const QByteArray key = equals < 0 ? pair : pair.left(equals);
    // A piece without "=" is a field with an empty value.
    const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
    // The name is decoded to text; the value stays bytes, for text() to read as UTF-8.
    form.fields.append({QString::fromUtf8(Decoded(key)), QString(), Decoded(value)});
  }
  return form;
}

// A parameter of a header value, e.g. boundary=... or name="...", the
// quotes taken off; nothing when absent.
std::optional<QByteArray> Parameter(const QByteArray& value, const QByteArray& name) {
  for (const QByteArray& piece : value.split(';')) {
    const QByteArray part = piece.trimmed();
    const qsizetype equals = part.indexOf('=');
    // Names are compared lower-cased, so callers pass them in lower case.
    if (equals < 0 || part.left(equals).trimmed().toLower() != name) continue;
    QByteArray parameter = part.mid(equals + 1).trimmed();
    if (parameter.size() >= 2 && parameter.startsWith('"') && parameter.endsWith('"'))
      parameter = parameter.mid(1, parameter.size() - 2);
    return parameter;
  }
  return std::nullopt;
}

bool IsMultipart(const QByteArray& contentType) {
  // Only the media type before any ";" counts, in any case and spacing.
  return contentType.split(';').value(0).trimmed().toLower() == "multipart/form-data";
}

// One part: its headers, a blank line, its bytes.
std::optional<PostedField> Part(const QByteArray& part) {
  const qsizetype headEnd = part.indexOf("\r\n\r\n");
  if (headEnd < 0) return std::nullopt;
  std::optional<QByteArray> disposition;
  // Header lines are split at LF; trimmed() then drops each line's CR.
  for (const QByteArray& line : part.left(headEnd).split('\n')) {
    const qsizetype colon = line.indexOf(':');
    // With several Content-Disposition lines, the last one is kept.
    if (colon > 0 && line.left(colon).trimmed().toLower() == "content-disposition") disposition = line.mid(colon + 1).trimmed();
  }
  if (!disposition || !disposition->toLower().startsWith("form-data")) return std::nullopt;
  const std::optional<QByteArray> name = Parameter(*disposition, "name");
  if (!name) return std::nullopt;
  PostedField field{QString::fromUtf8(*name), QString::fromUtf8(Parameter(*disposition, "filename").value_or(QByteArray())),
                    part.mid(headEnd + 4)};
  return field;
}

std::optional<PostedForm> Multipart(const QByteArray& boundary, const QByteArray& body) {
  if (boundary.isEmpty()) return std::nullopt;
  const QByteArray delimiter = "--" + boundary;
  // The body is "--B\r\n" part "\r\n--B\r\n" part ... "\r\n--B--".
  if (!body.startsWith(delimiter)) return std::nullopt;
  PostedForm form;
  qsizetype at = delimiter.size();
  const QByteArray between = "\r\n" + delimiter;
  while (true) {
    // "--" right after a boundary closes the form; "--B--" alone gives a form with no fields.
    if (body.mid(at, 2) == "--") return form;
    // For boundary B, "--B\r\nH\r\n\r\nv\r\n--B--" gives one part "H\r\n\r\nv", whose value is
    // "v".
    if (body.mid(at, 2) != "\r\n") return std::nullopt;
    at += 2;
    const qsizetype end = body.indexOf(between, at);
    // No later boundary means the closing one is missing, so the whole form fails.
    if (end < 0) return std::nullopt;
    const std::optional<PostedField> field = Part(body.mid(at, end - at));
    if (!field) return std::nullopt;
    form.fields.append(*field);
    at = end + between.size();
  }
}

}  // namespace

const PostedField* PostedForm::field(const QString& name) const {
  // The pointer points into fields, so it stays valid only while the form lives unchanged.
  for (const PostedField& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

QString PostedForm::text(const QString& name) const {
  const PostedField* f = field(name);
  return f ? QString::fromUtf8(f->bytes) : QString();
}

std::optional<PostedForm> ReadPostedForm(const QByteArray& contentType, const QByteArray& body) {
  if (!IsMultipart(contentType)) return UrlEncoded(body);
  // A multipart type without a boundary parameter gives an empty one, which Multipart refuses.
  return Multipart(Parameter(contentType, "boundary").value_or(QByteArray()), body);
}

}  // namespace pralix::desk
