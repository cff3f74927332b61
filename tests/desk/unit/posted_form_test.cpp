// A posted form read as the gate and the pages read it: urlencoded or
// multipart/form-data, and the multipart bodies that must not read as a
// form at all.

#include <gtest/gtest.h>

#include "records/posted_form.h"

namespace pralix::desk {
namespace {

// A quoted boundary: the reader must strip the quotes to find b0.
const QByteArray kMultipart = "multipart/form-data; boundary=\"b0\"";

// "name=value" for each field, "name[file]=value" for a file's part.
QStringList Fields(const std::optional<PostedForm>& form) {
  QStringList fields;
  // A refused body becomes a single marker, so an expected list can name a refusal like any other
  // result.
  if (!form) return {QStringLiteral("(no form)")};
  // Fields are listed in body order. A file part shows its file name in brackets, and an empty
  // file name shows none.
  for (const PostedField& field : form->fields)
    fields += field.name + (field.fileName.isEmpty() ? QString() : QLatin1Char('[') + field.fileName + QLatin1Char(']')) +
              QLatin1Char('=') + QString::fromUtf8(field.bytes);
  return fields;
}

// Urlencoded text turns %2B into + and + into a space, a name with no = reads as an empty value,
// and an empty type reads as urlencoded. A multipart body must open with its boundary and end with
// the closing one, and each part needs headers and a name, or the whole body is refused. Header
// names match in any case, and the CRLF before a boundary belongs to the boundary, not the data.
TEST(ReadPostedForm, ReadsUrlencodedAndMultipartAlikeAndRefusesABrokenMultipartBody) {
  const struct {
    const char* what;
    QByteArray contentType;
    QByteArray body;
    QStringList fields;
  } cases[] = {
      {"urlencoded", "application/x-www-form-urlencoded", "csrf=t%2B1&name=A+b&empty=&bare", {"csrf=t+1", "name=A b", "empty=", "bare="}},
      {"no type reads as urlencoded, as forms always were", "", "a=1", {"a=1"}},
      {"multipart with a file, CRLF kept inside it",
       kMultipart,
       "--b0\r\nContent-Disposition: form-data; name=\"csrf\"\r\n\r\ntok\r\n"
       "--b0\r\ncontent-disposition: form-data; name=\"file\"; filename=\"d.csv\"\r\nContent-Type: text/csv\r\n\r\nAG1;A\r\nAG2;B\r\n\r\n"
       "--b0--\r\n",
       {"csrf=tok", "file[d.csv]=AG1;A\r\nAG2;B\r\n"}},
      {"an unquoted boundary and an empty file input",
       "Multipart/Form-Data; charset=utf-8; boundary=b0",
       "--b0\r\nContent-Disposition: form-data; name=\"file\"; filename=\"\"\r\n\r\n\r\n--b0--", {"file="}},
      {"a body cut before its closing boundary", kMultipart,
       "--b0\r\nContent-Disposition: form-data; name=\"csrf\"\r\n\r\ntok\r\n--b0\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1",
       {"(no form)"}},
      {"a part without a name", kMultipart, "--b0\r\nContent-Disposition: form-data\r\n\r\nx\r\n--b0--", {"(no form)"}},
      {"a part without headers", kMultipart, "--b0\r\nx\r\n--b0--", {"(no form)"}},
      {"no boundary named", "multipart/form-data", "--\r\n", {"(no form)"}},
      {"a body that does not start with the boundary", kMultipart,
       "csrf=tok\r\n--b0\r\nContent-Disposition: form-data; name=\"csrf\"\r\n\r\ntok\r\n--b0--", {"(no form)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Fields(ReadPostedForm(c.contentType, c.body)), c.fields) << c.what;
}

// A repeated name keeps its first value. For a missing name, text gives an empty string and field
// gives nullptr.
TEST(ReadPostedForm, TheFirstFieldOfANameCounts) {
  const std::optional<PostedForm> form = ReadPostedForm("", "csrf=first&csrf=second");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->text(QStringLiteral("csrf")), QStringLiteral("first"));
  EXPECT_EQ(form->text(QStringLiteral("missing")), QString());
  EXPECT_EQ(form->field(QStringLiteral("missing")), nullptr);
}

}  // namespace
}  // namespace pralix::desk
