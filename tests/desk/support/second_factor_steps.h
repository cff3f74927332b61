#pragma once
// The sign-in of a person with a second factor on a running pralix-desk,
// one request at a time over loopback as a browser makes them: the
// password's form, then the code's, with the cookies the answers set; and
// the codes an authenticator app would show for a secret at a moment.

#include <QByteArray>
#include <QString>

#include "support/login_form.h"
#include "support/raw_http.h"

namespace pralix::desk::test {

// "pralix-desk user totp USER": its otpauth URI, empty when it failed.
QByteArray SetUpFromCommandLine(const QString& databaseUrl, const QByteArray& user);
// The secret=... of an otpauth URI.
QByteArray SecretOf(const QByteArray& uri);
// The app's code for the secret at msSinceEpoch.
QByteArray CodeAt(const QByteArray& secret, qint64 msSinceEpoch);
// The app's code for the step after the present one: newer than any the
// desk can have taken yet, and still within its one step of drift.
QByteArray NextCode(const QByteArray& secret);
// Six digits that are no code of the secret within two steps of now.
QByteArray WrongCode(const QByteArray& secret);

struct HalfSignedIn {
  HttpReply reply;      // the password's answer
  QByteArray ticket;    // the code cookie it set; empty when none
  QByteArray formToken; // the code form's csrf field, as GET /login/code shows it
  QString next;         // the code form's next field
};
// The password's form posted (with next when given), then the code's form
// fetched with the cookie it set.
HalfSignedIn PasswordStep(quint16 port, const QByteArray& user, const QByteArray& password = kRightPassword,
                          const QString& next = QString());
// POST /login/code with the ticket's cookie (none when empty), the form
// token, the code and next (none when null).
QByteArray CodePost(const QByteArray& ticket, const QByteArray& formToken, const QByteArray& code,
                    const QString& next = QString());
// The code's form posted as the browser would.
HttpReply CodeStep(quint16 port, const HalfSignedIn& half, const QByteArray& code);

// The value of a hidden field of a page, as a browser would post it.
QByteArray HiddenValue(const QByteArray& page, const QByteArray& name);

}  // namespace pralix::desk::test
