#pragma once
// The login form, Serbian and English side by side as the tool's window
// shows its labels.  Plain HTML: no script, no inline style (the desk's
// Content-Security-Policy allows neither).

#include <QByteArray>
#include <QString>

namespace pralix::desk {

// csrfToken and next go into hidden fields; message (may be empty) above the form.
QByteArray LoginPageHtml(const QByteArray& csrfToken, const QString& next, const QString& message);

QString HtmlEscaped(const QString& text);

}  // namespace pralix::desk
