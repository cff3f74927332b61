// The rules behind the gate that need no database: names and passwords,
// secrets compared and written, and what a CSV cell becomes.  The login's
// own rules are in login_rules_test.cpp.

#include <gtest/gtest.h>

#include "api/fleet_csv.h"
#include "auth/account_rules.h"
#include "auth/secret_text.h"

namespace pralix::desk {
namespace {

constexpr qint64 kNow = 1796803200000;  // 2026-12-09T08:00:00Z

TEST(AccountRules, NamesAndPasswords) {
  EXPECT_TRUE(NameProblem(QStringLiteral("marko.petrovic@servis-1")).isEmpty());
  EXPECT_TRUE(NameProblem(QString::fromUtf8("Đorđe")).isEmpty());
  for (const char* bad : {"", "a b", "a/b", "a;b"}) EXPECT_FALSE(NameProblem(QString::fromLatin1(bad)).isEmpty()) << bad;
  EXPECT_FALSE(NameProblem(QString(65, u'a')).isEmpty());

  EXPECT_FALSE(PasswordProblem(QString()).isEmpty());
  EXPECT_FALSE(PasswordProblem(QStringLiteral("123456789")).isEmpty());
  EXPECT_TRUE(PasswordProblem(QStringLiteral("1234567890")).isEmpty());
  // Ten characters, counted as people count them, not as UTF-16 units.
  EXPECT_FALSE(PasswordProblem(QString::fromUtf8("\U0001F511\U0001F511\U0001F511\U0001F511\U0001F511")).isEmpty());
  EXPECT_FALSE(PasswordProblem(QStringLiteral("1234567890\t")).isEmpty());
}

TEST(SecretText, EqualityAndEncoding) {
  EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
  EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
  EXPECT_FALSE(ConstantTimeEquals("abc", "ab"));
  EXPECT_FALSE(ConstantTimeEquals("", "a"));
  EXPECT_EQ(Base64Url(QByteArray("\xfb\xff", 2)), "-_8");
}

TEST(FleetCsv, QuotesEveryTextCellAndDisarmsFormulasWhereverACellMayStart) {
  const std::pair<QString, QByteArray> cases[] = {
      {QStringLiteral("AB123456"), "\"AB123456\""},
      {QString(), "\"\""},
      {QStringLiteral("a;b"), "\"a;b\""},
      {QStringLiteral("say \"hi\""), "\"say \"\"hi\"\"\""},
      {QStringLiteral("line\r\nline"), "\"line\r\nline\""},
      {QStringLiteral("=1+1"), "\"'=1+1\""},
      {QStringLiteral("+381"), "\"'+381\""},
      {QStringLiteral("-00:45"), "\"'-00:45\""},
      {QStringLiteral("@SUM(A1)"), "\"'@SUM(A1)\""},
      {QStringLiteral("1=1"), "\"1=1\""},
      {QString::fromUtf8("Šumadija"), "\"Šumadija\""},
      // Spaces first: a spreadsheet that trims them reads "=" first.
      {QStringLiteral(" =1+1"), "\" '=1+1\""},
      {QStringLiteral("  \u00A0@x"), "\"  \u00A0'@x\""},
      // The fullwidth forms, which some spreadsheets read as the ASCII ones.
      {QString::fromUtf8("＝1+1"), "\"'＝1+1\""},
      {QString::fromUtf8("＋1"), "\"'＋1\""},
      {QString::fromUtf8("－1"), "\"'－1\""},
      {QString::fromUtf8("＠x"), "\"'＠x\""},
      // After a line break, a "," or a ";" (the file split at the other separator).
      {QStringLiteral("x\r\n=1+1"), "\"x\r\n'=1+1\""},
      {QStringLiteral("x\n =1"), "\"x\n '=1\""},
      {QStringLiteral("1,=2+3"), "\"1,'=2+3\""},
      {QStringLiteral("1, -2"), "\"1, '-2\""},
      {QStringLiteral("=A1;B1;+C1"), "\"'=A1;B1;'+C1\""},
      {QStringLiteral("x,\"=1"), "\"x,\"\"'=1\""},
      {QStringLiteral("1,2;3"), "\"1,2;3\""},
      // A tab or other control shows as its code, so it starts nothing.
      {QStringLiteral("\t=1"), "\"⟨U+0009⟩=1\""},
      {QStringLiteral("\rx"), "\"\rx\""},
      {QStringLiteral("123") + QChar(0x202E) + QStringLiteral("987"), "\"123⟨U+202E⟩987\""},
  };
  for (const auto& [value, cell] : cases) EXPECT_EQ(CsvCell(value), cell) << value.toStdString();
  EXPECT_TRUE(FleetCsvStart().startsWith("\xEF\xBB\xBFibfm;pib;"));
  EXPECT_TRUE(FleetCsvStart().endsWith("\r\n"));
  EXPECT_EQ(FleetCsvFileName(kNow), "pralix-printers-2026-12-09.csv");
}

}  // namespace
}  // namespace pralix::desk
