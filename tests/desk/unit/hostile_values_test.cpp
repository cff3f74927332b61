// What a till (or an attacker posting as one) can put in a record: hidden
// characters in the serial and PIB are refused at ingest and shown as their
// code everywhere else; a test time ahead of the arrival counts as the
// arrival; a serial that was not read is named as such.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "api/visible_json.h"
#include "records/hidden_characters.h"
#include "records/ingest_rules.h"
#include "records/printer_findings.h"
#include "support/sample_records.h"

namespace pralix::desk {
namespace {

constexpr qint64 kNow = 1796803200000;  // 2026-12-09T08:00:00Z

// Each edge of every range, and the neighbours just outside it.
TEST(HiddenCharacters, ControlsZeroWidthAndBidiMarksAreHiddenTheirNeighboursAreNot) {
  const std::pair<char16_t, bool> cases[] = {
      {0x0000, true},  {0x0009, true},  {0x000A, true},  {0x001F, true},  {0x0020, false}, {0x007E, false},
      {0x007F, true},  {0x0080, true},  {0x009F, true},  {0x00A0, false}, {0x0160, false}, {0x200A, false},
      {0x200B, true},  {0x200D, true},  {0x200F, true},  {0x2010, false}, {0x2029, false}, {0x202A, true},
      {0x202E, true},  {0x202F, false}, {0x2065, false}, {0x2066, true},  {0x2069, true},  {0x206A, false},
      {0xFEFE, false}, {0xFEFF, true},  {0xFF1D, false},
  };
  for (const auto& [code, hidden] : cases) EXPECT_EQ(IsHiddenCharacter(QChar(code)), hidden) << std::hex << int(code);
}

TEST(HiddenCharacters, ShownAsTheirCodeLineBreaksKeptOnlyWhenAsked) {
  const QString pib = QStringLiteral("123") + QChar(0x202E) + QStringLiteral("987");
  EXPECT_EQ(ShowHiddenCharacters(pib), QString::fromUtf8("123⟨U+202E⟩987"));
  const QString mixed = QStringLiteral("a\r\nb\tc") + QChar(0x7F) + QChar(0x9B) + QChar(0xFEFF) + QChar(0x160);
  EXPECT_EQ(ShowHiddenCharacters(mixed), QString::fromUtf8("a⟨U+000D⟩⟨U+000A⟩b⟨U+0009⟩c⟨U+007F⟩⟨U+009B⟩⟨U+FEFF⟩Š"));
  EXPECT_EQ(ShowHiddenCharacters(mixed, true), QString::fromUtf8("a\r\nb⟨U+0009⟩c⟨U+007F⟩⟨U+009B⟩⟨U+FEFF⟩Š"));
  EXPECT_EQ(ShowHiddenCharacters(QString::fromUtf8("Šumadija 1")), QString::fromUtf8("Šumadija 1"));
}

ReceivedPost PostOf(const DiagValues& values) {
  const QByteArray body = test::BodyOf(values);
  return {{{"Content-Type", "application/x-www-form-urlencoded"}}, body, QHostAddress(QStringLiteral("192.0.2.7")), kNow};
}

// Every character the rule names, in the serial and in the PIB: refused
// with its code and field; the same in another field is taken as sent.
TEST(JudgeDiagDataPost, RefusesHiddenCharactersInTheSerialAndPibOnly) {
  const char16_t spoofing[] = {0x0001, 0x0009, 0x000A, 0x001B, 0x007F, 0x0085, 0x009F, 0x200B, 0x200C, 0x200D, 0x200E,
                               0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0xFEFF};
  for (const char16_t code : spoofing) {
    const QString value = QStringLiteral("123") + QChar(code) + QStringLiteral("987");
    const QByteArray codeText = CodeOf(QChar(code)).toLatin1();
    for (const DiagField field : {kIbfm, kPib}) {
      DiagValues values = test::SampleValues(QStringLiteral("AG123456"));
      values[field] = value;
      const IngestVerdict verdict = JudgeDiagDataPost(PostOf(values), {});
      EXPECT_EQ(verdict.status, 400) << codeText.constData() << " in " << kDiagDataFieldNames[field];
      EXPECT_TRUE(verdict.reason.startsWith("field \"" + QByteArray(kDiagDataFieldNames[field]) + "\" holds " + codeText +
                                            " at character 4"))
          << verdict.reason.constData();
      EXPECT_FALSE(verdict.reason.contains('\n'));
    }
    DiagValues elsewhere = test::SampleValues(QStringLiteral("AG123456"));
    elsewhere[kFw] = value;
    const IngestVerdict taken = JudgeDiagDataPost(PostOf(elsewhere), {});
    ASSERT_TRUE(taken.accepted()) << codeText.constData() << ": " << taken.reason.constData();
    EXPECT_EQ(taken.record.values[kFw], value);
  }
  // What a serial or PIB from a damaged reply may hold is kept.
  for (const char* ibfm : {"", " ", "AG/12", "A%2F", "Š1"}) {
    DiagValues values = test::SampleValues(QString::fromUtf8(ibfm));
    EXPECT_TRUE(JudgeDiagDataPost(PostOf(values), {}).accepted()) << ibfm;
  }
}

TEST(CountedAtMs, ATestTimeCountsUpToTheArrival) {
  const struct {
    std::optional<qint64> tested;
    qint64 counted;
  } cases[] = {
      {std::nullopt, kNow},      // no test time: the arrival
      {kNow - 60000, kNow - 60000},  // tested before it came (the outbox): the test
      {kNow, kNow},
      {kNow + 1, kNow},          // a clock a millisecond ahead
      {4102444799000, kNow},     // 2099-12-31T23:59:59Z
  };
  for (const auto& c : cases) {
    DiagRecord record;
    record.receivedAtMs = kNow;
    record.testedAtMs = c.tested;
    EXPECT_EQ(record.countedAtMs(), c.counted) << c.tested.value_or(-1);
    EXPECT_EQ(record.shownAtMs(), c.tested.value_or(kNow)) << "the test time as sent stays";
  }
}

TEST(SerialNotRead, EmptyOrOnlySpaces) {
  EXPECT_TRUE(SerialNotRead(QString()));
  EXPECT_TRUE(SerialNotRead(QStringLiteral("")));
  EXPECT_TRUE(SerialNotRead(QStringLiteral("   ")));
  EXPECT_FALSE(SerialNotRead(QStringLiteral(" / ")));
  EXPECT_FALSE(SerialNotRead(QStringLiteral("AG1")));
}

// The JSON reads back to the very values; its bytes hold none of the
// hidden characters raw, only as escapes.
TEST(EscapeHiddenCharacters, TheJsonMeansTheSameAndShowsNoHiddenCharacter) {
  QString all;
  for (char16_t c = 0; c < 0xA0; ++c)
    if (c != 0) all += QChar(c);
  for (const char16_t c : {0x200B, 0x200F, 0x202A, 0x202E, 0x2066, 0x2069, 0xFEFF}) all += QChar(c);
  all += QString::fromUtf8("Š\u202F");
  const QJsonArray values = {all, QStringLiteral("123") + QChar(0x202E) + QStringLiteral("987")};
  for (const QJsonDocument::JsonFormat format : {QJsonDocument::Compact, QJsonDocument::Indented}) {
    const QByteArray json = EscapeHiddenCharacters(QJsonDocument(QJsonObject{{QStringLiteral("v"), values}}).toJson(format));
    EXPECT_EQ(QJsonDocument::fromJson(json).object().value(QStringLiteral("v")).toArray(), values);
    const QString text = QString::fromUtf8(json);
    for (const QChar c : text) EXPECT_FALSE(IsHiddenCharacter(c) && c != u'\n') << int(c.unicode());
    EXPECT_TRUE(json.contains("123\\u202e987")) << json.constData();
  }
}

}  // namespace
}  // namespace pralix::desk
