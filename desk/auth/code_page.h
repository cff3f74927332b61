#pragma once
// The sign-in's second step: the form that asks for the code of the
// person's authenticator app once their password was right.  Serbian and
// English side by side, plain HTML as the login form.

#include <QByteArray>
#include <QString>

namespace pralix::desk {

// formToken and next go into hidden fields; message (may be empty) above the form.
QByteArray CodePageHtml(const QByteArray& formToken, const QString& next, const QString& message);

}  // namespace pralix::desk
