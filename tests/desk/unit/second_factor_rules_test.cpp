// What the second factor signs, under a clock the test sets: the
// half-signed-in ticket lasts a few minutes and only while the person's
// factor is as it was; the set-up offer is the desk's own for that person
// and that secret; neither can be altered or made without the key.

#include <gtest/gtest.h>

#include "auth/second_factor_tokens.h"

namespace pralix::desk {
namespace {

constexpr qint64 kNow = 1796803200000;  // 2026-12-09T08:00:00Z
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
// The MAC key for tickets and offers; the "another key" cases show that no other key passes.
const QByteArray kKey = "the desks' shared key, 32 bytes.";
const QByteArray kSecret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
// A factor with a secret and a last taken step; a ticket is bound to both.
const TotpEntry kFactor{kSecret, 59893440};

// A ticket lasts five minutes inclusive and tolerates a clock up to one minute behind its issue
// time. It holds only while the factor's secret and last step equal those at issue, so taking a
// code, clearing the step or a new secret each end it.
TEST(SecondFactorTicket, StandsForItsUserForFiveMinutesWhileTheFactorIsAsItWas) {
  const QString user = QString::fromUtf8("jovana.\u0107iri\u0107");
  const QByteArray ticket = SignInTicket(kKey, user, kNow, kFactor);
  // The user is read back from the ticket without the key; only SignInTicketValid checks the MAC.
  EXPECT_EQ(SignInTicketUser(ticket), user);
  const struct {
    const char* what;
    QByteArray key;
    qint64 nowMs;
    TotpEntry factor;
    bool valid;
  } cases[] = {
      {"at once", kKey, kNow, kFactor, true},
      {"after five minutes", kKey, kNow + 5 * kMinute, kFactor, true},
      {"a millisecond later", kKey, kNow + 5 * kMinute + 1, kFactor, false},
      {"from a desk a minute ahead", kKey, kNow - kMinute, kFactor, true},
      {"from a desk further ahead", kKey, kNow - kMinute - 1, kFactor, false},
      {"once a code was taken", kKey, kNow, TotpEntry{kSecret, kFactor.lastStep.value() + 1}, false},
      {"before any code was taken, for a factor that had one", kKey, kNow, TotpEntry{kSecret, std::nullopt}, false},
      {"once the factor was set up anew", kKey, kNow, TotpEntry{"MZXW6YTBOIMZXW6YTBOIMZXW6YTBOIAA", kFactor.lastStep},
       false},
      {"under another key", "another key", kNow, kFactor, false},
  };
  for (const auto& c : cases) EXPECT_EQ(SignInTicketValid(c.key, ticket, c.nowMs, c.factor), c.valid) << c.what;
}

// A ticket is three dot-separated parts: user, issue time and MAC. Each altered ticket below
// changes one part or the count of parts.
TEST(SecondFactorTicket, AnAlteredOrMadeUpTicketIsRefused) {
  const QByteArray ticket = SignInTicket(kKey, "ana", kNow, kFactor);
  const QList<QByteArray> parts = ticket.split('.');
  ASSERT_EQ(parts.size(), 3);
  const QByteArray otherUser = SignInTicket(kKey, "marko", kNow, kFactor).split('.').first();
  const QByteArray forged[] = {
      otherUser + '.' + parts[1] + '.' + parts[2],                              // another person's name
      parts[0] + '.' + QByteArray::number(kNow + 1) + '.' + parts[2],           // a later time
      parts[0] + ".0" + parts[1] + '.' + parts[2],                              // the same time, written otherwise
      parts[0] + ".+" + parts[1] + '.' + parts[2],
      parts[0] + '.' + parts[1] + '.' + parts[2].left(parts[2].size() - 1),     // a MAC cut short
      parts[0] + '.' + parts[1],                                                // no MAC
      ticket + ".x",
      QByteArray(),
  };
  // The time rewritten as "0" or "+" before the same digits must still be refused, so the time is
  // judged as written and not as the number it parses to.
  for (const QByteArray& t : forged) EXPECT_FALSE(SignInTicketValid(kKey, t, kNow, kFactor)) << t.constData();
  // These name parts give no user: one of "!!" and an empty one.
  EXPECT_EQ(SignInTicketUser("!!.1.x"), std::nullopt);
  EXPECT_EQ(SignInTicketUser(".1.x"), std::nullopt);
}

// CodeFormToken comes from the key and the whole ticket. It is stable for one ticket, differs for
// a ticket issued a millisecond later or under another key, and does not contain the ticket's MAC.
TEST(SecondFactorTicket, TheCodeFormsTokenIsTheTicketsOwnAndNotTheTicket) {
  const QByteArray first = SignInTicket(kKey, "ana", kNow, kFactor);
  const QByteArray second = SignInTicket(kKey, "ana", kNow + 1, kFactor);
  EXPECT_EQ(CodeFormToken(kKey, first), CodeFormToken(kKey, first));
  EXPECT_NE(CodeFormToken(kKey, first), CodeFormToken(kKey, second));
  EXPECT_NE(CodeFormToken(kKey, first), CodeFormToken("another key", first));
  EXPECT_FALSE(CodeFormToken(kKey, first).contains(first.split('.').last()));
}

// An offer's MAC covers the user, the secret and the issue time. It holds for thirty minutes
// inclusive and for a clock at most a minute behind. Changing any covered value, or sending no
// MAC, refuses it.
TEST(SecondFactorOffer, HoldsForItsPersonSecretAndTimeForHalfAnHour) {
  const QByteArray mac = SetUpOfferMac(kKey, "ana", kSecret, kNow);
  const struct {
    const char* what;
    QString user;
    QByteArray secret;
    qint64 issuedMs;
    QByteArray mac;
    qint64 nowMs;
    bool valid;
  } cases[] = {
      {"as offered", "ana", kSecret, kNow, mac, kNow + 30 * kMinute, true},
      {"half an hour and a millisecond on", "ana", kSecret, kNow, mac, kNow + 30 * kMinute + 1, false},
      {"from a desk a minute ahead", "ana", kSecret, kNow, mac, kNow - kMinute, true},
      {"from a desk further ahead", "ana", kSecret, kNow, mac, kNow - kMinute - 1, false},
      {"sent back by another person", "marko", kSecret, kNow, mac, kNow, false},
      {"with a secret of one's own choosing", "ana", "MZXW6YTBOIMZXW6YTBOIMZXW6YTBOIAA", kNow, mac, kNow, false},
      {"with a later time", "ana", kSecret, kNow + kSecond, mac, kNow, false},
      {"without a MAC", "ana", kSecret, kNow, QByteArray(), kNow, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SetUpOfferValid(kKey, c.user, c.secret, c.issuedMs, c.mac, c.nowMs), c.valid) << c.what;
  // The same offer checked under another key is refused.
  EXPECT_FALSE(SetUpOfferValid("another key", "ana", kSecret, kNow, mac, kNow));
}

}  // namespace
}  // namespace pralix::desk
