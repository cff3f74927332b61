// The second factor's codes under a clock the test sets: RFC 6238's SHA-1
// vectors, the codes of RFC 4226 as 6-digit steps, one step of drift either
// way, each step taken once, base32 both ways and the otpauth URI.

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "auth/totp.h"

namespace pralix::desk {
namespace {

// RFC 6238's and RFC 4226's key: the ASCII digits "1234567890" twice.
const QByteArray kRfcKey = "12345678901234567890";
// kRfcKey in base32, as the last Base32 vector below confirms.
const QByteArray kRfcSecret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
// RFC 4226's 6-digit codes for the counters 0 to 9: here the 30-second steps 0 to 9.
const char* const kStepCodes[] = {"755224", "287082", "359152", "969429", "338314",
                                  "254676", "287922", "162583", "399871", "520489"};

// A time in milliseconds at a step's start plus an offset into it; AtStep(5, 29999) is the last
// millisecond of step 5.
qint64 AtStep(qint64 step, qint64 intoStepMs = 0) { return step * kTotpStepMs + intoStepMs; }

// Each vector's seconds become a step through TotpStep and an 8-digit code, and 20000000000
// seconds needs a 64-bit time. Without a digit count, HotpCode gives 6 digits, matching
// kStepCodes.
TEST(Totp, TheSha1VectorsOfRfc6238) {
  const struct {
    qint64 seconds;
    const char* code;
  } vectors[] = {{59, "94287082"},         {1111111109, "07081804"}, {1111111111, "14050471"},
                 {1234567890, "89005924"}, {2000000000, "69279037"}, {20000000000, "65353130"}};
  for (const auto& v : vectors)
    EXPECT_EQ(HotpCode(kRfcKey, TotpStep(v.seconds * 1000), 8), v.code) << "T = " << v.seconds;
  for (qint64 step = 0; step < 10; ++step) EXPECT_EQ(HotpCode(kRfcKey, step), kStepCodes[step]) << "step " << step;
}

// Steps round toward minus infinity, so -1 ms is step -1, not 0. 1111111109 seconds over 30 is
// 37037036.97, which gives 37037036.
TEST(Totp, StepsAreThirtySecondsFromTheEpochAndRoundDown) {
  EXPECT_EQ(TotpStep(0), 0);
  EXPECT_EQ(TotpStep(29999), 0);
  EXPECT_EQ(TotpStep(30000), 1);
  EXPECT_EQ(TotpStep(-1), -1);
  EXPECT_EQ(TotpStep(1111111109000), 37037036);
}

// MatchingTotpStep tries the present step and one on either side, and returns the step that
// matched. It refuses any step not after lastTaken, so a taken code, or an older one, is never
// accepted again. Spaces are dropped, but only six ASCII digits count.
TEST(Totp, ACodeCountsForItsStepAndOneEitherSideOnceEach) {
  const struct {
    const char* what;
    qint64 nowMs;
    QString typed;
    std::optional<qint64> lastTaken;
    std::optional<qint64> taken;
  } cases[] = {
      {"the present step", AtStep(5), "254676", std::nullopt, 5},
      {"the present step's last millisecond", AtStep(5, 29999), "254676", std::nullopt, 5},
      {"the step before", AtStep(5), "338314", std::nullopt, 4},
      {"the step after", AtStep(5, 29999), "287922", std::nullopt, 6},
      {"two steps before", AtStep(5, 29999), "969429", std::nullopt, std::nullopt},
      {"two steps after", AtStep(5), "162583", std::nullopt, std::nullopt},
      {"the step before, a millisecond into the next step", AtStep(6, 1), "338314", std::nullopt, std::nullopt},
      {"as an app shows it", AtStep(5), " 254 676 ", std::nullopt, 5},
      {"the present step once more", AtStep(5), "254676", 5, std::nullopt},
      {"the present step after the one before was taken", AtStep(5), "254676", 4, 5},
      {"the step before after the present one was taken", AtStep(5), "338314", 5, std::nullopt},
      {"the step after once the present one was taken", AtStep(5), "287922", 5, 6},
      {"the step after once more", AtStep(5), "287922", 6, std::nullopt},
      {"a wrong code", AtStep(5), "254677", std::nullopt, std::nullopt},
      {"five digits", AtStep(5), "25467", std::nullopt, std::nullopt},
      {"seven digits", AtStep(5), "2546760", std::nullopt, std::nullopt},
      {"with a letter", AtStep(5), "25467a", std::nullopt, std::nullopt},
      {"Arabic-Indic digits", AtStep(5), QString::fromUtf8("\u0662\u0665\u0664\u0666\u0667\u0666"), std::nullopt,
       std::nullopt},
      {"nothing typed", AtStep(5), "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchingTotpStep(kRfcSecret, c.typed, c.nowMs, c.lastTaken), c.taken) << c.what;
}

// An empty secret, one with '!' and one with digits outside the base32 alphabet all match nothing,
// not even step 0's code for the RFC key.
TEST(Totp, AStoredSecretThatIsNotBase32MatchesNothing) {
  for (const QByteArray secret : {QByteArray(), QByteArray("GEZD GNBV!"), QByteArray("1111")})
    EXPECT_EQ(MatchingTotpStep(secret, "755224", AtStep(0), std::nullopt), std::nullopt) << secret.constData();
}

// Base32 writes no padding. FromBase32 also accepts lowercase, spaces and trailing '=', but
// refuses characters outside the alphabet, lengths that no byte count gives (1, 3 or 6), nonzero
// leftover bits as in "M7", and a newline.
TEST(Totp, Base32OfRfc4648WithoutPadding) {
  const struct {
    QByteArray bytes;
    QByteArray text;
  } vectors[] = {{"", ""},         {"f", "MY"},           {"fo", "MZXQ"},          {"foo", "MZXW6"},
                 {"foob", "MZXW6YQ"}, {"fooba", "MZXW6YTB"}, {"foobar", "MZXW6YTBOI"}, {kRfcKey, kRfcSecret}};
  for (const auto& v : vectors) {
    EXPECT_EQ(Base32(v.bytes), v.text) << v.bytes.constData();
    EXPECT_EQ(FromBase32(v.text), v.bytes) << v.text.constData();
  }
  EXPECT_EQ(FromBase32("mzxw6ytboi"), QByteArray("foobar"));
  EXPECT_EQ(FromBase32("MZXW 6YTB OI======"), QByteArray("foobar"));
  for (const QByteArray bad : {QByteArray("MZXW6!"), QByteArray("M"), QByteArray("MZX"), QByteArray("MZXW6Y"),
                               QByteArray("M7"), QByteArray("MZXW1"), QByteArray("MZ\nXW")})
    EXPECT_EQ(FromBase32(bad), std::nullopt) << bad.constData();
}

// The same counting source, built by appending; its count carries across calls.
class CountingRandom : public RandomSource {
 public:
  QByteArray bytes(int count) override {
    QByteArray out;
    for (int i = 0; i < count; ++i) out += char(next_++);
    return out;
  }

 private:
  int next_ = 0;
};

// Bytes 0 to 19 make 160 bits, or 32 base32 characters, and decode back unchanged. A second call
// continues the count, so it differs.
TEST(Totp, ANewSecretIsTwentyRandomBytesInBase32) {
  CountingRandom random;
  const QByteArray first = NewTotpSecret(random);
  EXPECT_EQ(first.size(), 32);
  EXPECT_EQ(FromBase32(first), QByteArray::fromHex("000102030405060708090a0b0c0d0e0f10111213"));
  EXPECT_NE(NewTotpSecret(random), first);
}

// The label is issuer:person with its space percent-encoded, and the query names the secret, the
// issuer, SHA1, 6 digits and a 30-second period. A non-ASCII person with an @ must still parse as
// a strict URL and decode to the same label.
TEST(Totp, TheUriNamesTheDeskAndThePersonAndReadsBackAsAnAppReadsIt) {
  EXPECT_EQ(TotpUri("ana", kRfcSecret),
            "otpauth://totp/Pralix%20Desk:ana?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&issuer=Pralix%20Desk"
            "&algorithm=SHA1&digits=6&period=30");
  const QString odd = QString::fromUtf8("jovana.\u0107iri\u0107@servis-1");
  const QUrl url(TotpUri(odd, kRfcSecret), QUrl::StrictMode);
  ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
  EXPECT_EQ(url.scheme(), "otpauth");
  EXPECT_EQ(url.host(), "totp");
  EXPECT_EQ(url.path(QUrl::FullyDecoded), "/Pralix Desk:" + odd);
  const QUrlQuery query(url);
  EXPECT_EQ(query.queryItemValue("secret"), QString::fromLatin1(kRfcSecret));
  EXPECT_EQ(query.queryItemValue("issuer", QUrl::FullyDecoded), "Pralix Desk");
  EXPECT_EQ(query.queryItemValue("period"), "30");
}

}  // namespace
}  // namespace pralix::desk
