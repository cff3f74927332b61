#pragma once
// The pieces every form of the pages that changes something is made of:
// the session's csrf token (the gate refuses a POST without it), hidden
// values, and the labels of roles, as the pages show them.

#include <QString>

#include "http/page_handler.h"
#include "records/access_scope.h"

namespace pralix::desk {

QString HiddenField(const QString& name, const QString& value);
// The csrf field with the viewer's token.
QString CsrfField(const Viewer& viewer);
// A POST form to path with the csrf field and "action" = what; inner: the
// form's own fields and button, already HTML; id and cssClass when given.
QString PostForm(const QString& path, const QString& what, const Viewer& viewer, const QString& inner,
                 const QString& id = QString(), const QString& cssClass = QString());

// "Tehničar / Technician", HTML.
QString RoleLabel(Role role);

// The notices above a page's content: what was done, and what went wrong
// (ids notice and error), both already HTML.
QString NoticeHtml(const QString& html);
QString ErrorHtml(const QString& html);

}  // namespace pralix::desk
