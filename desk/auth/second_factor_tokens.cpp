/*
 * Makes and checks the second factor's signed strings: the half-signed-in ticket, the code form's
 * csrf token and the set-up offer's MAC. Each is an HMAC under the shared key with its own purpose
 * label. Nothing is stored: validity is recomputed from the parts and the clock.
 */
#include "auth/second_factor_tokens.h"

#include <QList>

#include "auth/secret_text.h"
#include "auth/sodium.h"

namespace pralix::desk {
namespace {

// Each MAC names what it is for, so that no other use of the key makes one.
QByteArray Mac(const QByteArray& purpose, const QByteArray& message, const QByteArray& key) {
  return Base64Url(HmacSha256(key, "pralix-desk " + purpose + '\n' + message));
}

QByteArray TicketMac(const QByteArray& key, const QByteArray& userText, const QByteArray& issued,
                     const TotpEntry& factor) {
  // Binding the factor's secret and last step means a ticket stops validating once any code is
  // taken or the factor changes; "none" stands for no step taken yet.
  const QByteArray lastStep = factor.lastStep ? QByteArray::number(*factor.lastStep) : QByteArray("none");
  return Mac("second factor sign-in", userText + '.' + issued + '\n' + factor.secret + '\n' + lastStep, key);
}

bool Fresh(qint64 issuedMs, qint64 nowMs, qint64 lifetimeMs) {
  // Allows an issue time up to the skew in the future; the age limit is inclusive, so an age of
  // exactly the lifetime still counts.
  return issuedMs <= nowMs + kSecondFactorClockSkewMs && nowMs - issuedMs <= lifetimeMs;
}

// The digits a token was written with: no sign, no spaces, no leading zero.
std::optional<qint64> Millis(const QByteArray& text) {
  bool number = false;
  const qint64 ms = text.toLongLong(&number);
  // Round-tripping rejects "0123", "+5" and " 5", so only the exact digits that were signed are
  // accepted.
  if (!number || QByteArray::number(ms) != text) return std::nullopt;
  return ms;
}

}  // namespace

QByteArray SignInTicket(const QByteArray& key, const QString& user, qint64 issuedMs, const TotpEntry& factor) {
  const QByteArray userText = Base64Url(user.toUtf8());
  const QByteArray issued = QByteArray::number(issuedMs);
  // The ticket reads userText.issued.mac; base64url and decimal digits hold no dot, so it splits
  // back into exactly three parts.
  return userText + '.' + issued + '.' + TicketMac(key, userText, issued, factor);
}

std::optional<QString> SignInTicketUser(const QByteArray& ticket) {
  const QList<QByteArray> parts = ticket.split('.');
  // The user is read without checking the MAC, only to find their factor; SignInTicketValid must
  // still pass.
  if (parts.size() != 3 || parts[0].isEmpty()) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(
      parts[0], QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return QString::fromUtf8(*decoded);
}

bool SignInTicketValid(const QByteArray& key, const QByteArray& ticket, qint64 nowMs, const TotpEntry& factor) {
  const QList<QByteArray> parts = ticket.split('.');
  if (parts.size() != 3 || parts[0].isEmpty()) return false;
  const std::optional<qint64> issuedMs = Millis(parts[1]);
  if (!issuedMs || !Fresh(*issuedMs, nowMs, kSignInTicketLifetimeMs)) return false;
  // The MAC is recomputed over the parts as sent, not re-encoded, and compared in constant time.
  return ConstantTimeEquals(TicketMac(key, parts[0], parts[1], factor), parts[2]);
}

QByteArray CodeFormToken(const QByteArray& key, const QByteArray& ticket) {
  return Mac("second factor form", ticket, key);
}

QByteArray SetUpOfferMac(const QByteArray& key, const QString& user, const QByteArray& secret, qint64 issuedMs) {
  return Mac("second factor set-up", Base64Url(user.toUtf8()) + '\n' + secret + '\n' + QByteArray::number(issuedMs), key);
}

bool SetUpOfferValid(const QByteArray& key, const QString& user, const QByteArray& secret, qint64 issuedMs,
                     const QByteArray& mac, qint64 nowMs) {
  // Freshness is checked first, so an expired offer is refused without computing the MAC.
  return Fresh(issuedMs, nowMs, kSetUpOfferLifetimeMs) &&
         ConstantTimeEquals(SetUpOfferMac(key, user, secret, issuedMs), mac);
}

}  // namespace pralix::desk
