#pragma once
// What the second factor signs with the desks' shared key, so that nothing
// is stored before it is needed and every desk on the database agrees:
//   the sign-in ticket, "USER.MS.MAC": the password of USER (base64url) was
//     right at MS; it stands for a few minutes and only while the person's
//     second factor is as it was (same secret, no code taken since), so it
//     is spent by the code that completes the sign-in.  It travels in an
//     HttpOnly cookie; the code's form carries a token derived from it.
//   the set-up offer: a new secret shown on /account, with the time it was
//     offered and a MAC over the person, the secret and the time, so that
//     only a secret the desk made for that person is stored, and only once
//     a code from it confirms it.

#include <QByteArray>
#include <QString>
#include <optional>

#include "store/account_store.h"

namespace pralix::desk {

inline constexpr qint64 kSignInTicketLifetimeMs = 5 * 60 * 1000;
inline constexpr qint64 kSetUpOfferLifetimeMs = 30 * 60 * 1000;
// A ticket or offer from a desk whose clock runs this much ahead still counts.
inline constexpr qint64 kSecondFactorClockSkewMs = 60 * 1000;

QByteArray SignInTicket(const QByteArray& key, const QString& user, qint64 issuedMs, const TotpEntry& factor);
// The user a ticket names, read without checking it: to look up their factor.
std::optional<QString> SignInTicketUser(const QByteArray& ticket);
// True for a ticket SignInTicket made with this key for the factor as it
// is now, between its lifetime ago and the clock skew ahead of nowMs.
bool SignInTicketValid(const QByteArray& key, const QByteArray& ticket, qint64 nowMs, const TotpEntry& factor);
// The code form's csrf token for a ticket: the page may show it, the
// ticket itself stays in its cookie.
QByteArray CodeFormToken(const QByteArray& key, const QByteArray& ticket);

QByteArray SetUpOfferMac(const QByteArray& key, const QString& user, const QByteArray& secret, qint64 issuedMs);
bool SetUpOfferValid(const QByteArray& key, const QString& user, const QByteArray& secret, qint64 issuedMs,
                     const QByteArray& mac, qint64 nowMs);

}  // namespace pralix::desk
