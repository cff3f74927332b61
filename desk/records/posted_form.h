#pragma once
// A form as a browser posts it: application/x-www-form-urlencoded, or
// multipart/form-data when the form carries a file.  Both read the same
// way, so the gate finds a form's csrf token and a page finds its fields
// whichever a form was sent as.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace pralix::desk {

struct PostedField {
  QString name;
  QString fileName;  // a file input's: the name the browser gave; empty for other fields
  QByteArray bytes;  // the value as sent (a urlencoded value decoded)
};

struct PostedForm {
  QList<PostedField> fields;  // in the order sent

  // The first field of that name; nothing when there is none.
  const PostedField* field(const QString& name) const;
  // The first field's value as UTF-8 text; empty when there is none.
  QString text(const QString& name) const;
};

// The form in body, read by its Content-Type: urlencoded (the default for
// a missing or other type, as the pages' forms have always been read) or
// multipart/form-data with its boundary.  Nothing for a multipart body
// that does not end with its closing boundary, or has a part without a
// Content-Disposition naming it.
std::optional<PostedForm> ReadPostedForm(const QByteArray& contentType, const QByteArray& body);

}  // namespace pralix::desk
