// What "dealer assign" and "dealer add" take: the lines of an assignment
// file and a dealer's name.

#include <gtest/gtest.h>

#include "dealers/assignment_list.h"
#include "dealers/dealer_input.h"

namespace pralix::desk {
namespace {

// One row of the file table: the bytes given to AssignmentsFromFile, the pairs it should take and
// how its error should begin.
struct FileCase {
  const char* what;
  QByteArray bytes;
  QStringList expected;  // "IBFM>DEALER@line", in order; empty with an error
  const char* error;     // the start of the error; "" when it is taken
};

// Flattens a list into comparable strings by pairing assignments[i] with lines[i], so lines must
// hold an entry for each assignment; for example, the second pair of "AG1;ACME\nAG2;BETA\n" gives
// "AG2>BETA@2".
QStringList Taken(const AssignmentList& list) {
  QStringList taken;
  for (std::size_t i = 0; i < list.assignments.size(); ++i)
    taken += QStringLiteral("%1>%2@%3").arg(list.assignments[i].ibfm, list.assignments[i].dealer).arg(list.lines[i]);
  return taken;
}

TEST(AssignmentsFromFile, TakesTheWholeFileOrNamesItsFirstBadLine) {
  const FileCase cases[] = {
      {"plain", "AG1;ACME\nAG2;BETA\n", {"AG1>ACME@1", "AG2>BETA@2"}, ""},
      {"no end of line at the end", "AG1;ACME", {"AG1>ACME@1"}, ""},
      {"BOM, CRLF, header, empty lines", "\xEF\xBB\xBFIBFM;Dealer\r\n\r\nAG1;ACME\r\n   \r\nAG2;BETA\r\n\r\n",
       {"AG1>ACME@3", "AG2>BETA@5"}, ""},
      {"spaces and quotes a spreadsheet adds", "\"ibfm\";\"dealer\"\n \"AG1\" ; ACME \n", {"AG1>ACME@2"}, ""},
      {"the same pair twice counts once", "AG1;ACME\nAG1;ACME\nAG2;ACME\n", {"AG1>ACME@1", "AG2>ACME@3"}, ""},
      {"a header only as the first line", "AG1;ACME\nibfm;dealer\n", {}, "line 2: \"dealer\" is not a dealer code"},
      {"one field", "AG1;ACME\nAG2\n", {}, "line 2 has 1 field; IBFM;DEALER expected"},
      {"three fields", "AG1;ACME;x\n", {}, "line 1 has 3 fields"},
      {"comma instead of semicolon", "AG1,ACME\n", {}, "line 1 has 1 field"},
      {"an IBFM with a dash", "AG-1;ACME\n", {}, "line 1: \"AG-1\" is not an IBFM"},
      {"an IBFM of 33 characters", QByteArray(33, 'A') + ";ACME\n", {}, "line 1: \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\" is not an IBFM"},
      {"an empty IBFM", ";ACME\n", {}, "line 1: \"\" is not an IBFM"},
      {"a lower-case dealer code", "AG1;acme\n", {}, "line 1: \"acme\" is not a dealer code"},
      {"an IBFM named with two dealers", "AG1;ACME\nAG2;ACME\nAG1;BETA\n", {}, "line 3: AG1 is named with BETA here and with ACME on line 1"},
      {"not UTF-8", "AG1;ACME\nAG2;\xC0\xAF\n", {}, "line 2 is not UTF-8 text"},
      {"a hidden character shown as its code", "AG1\xE2\x80\xAE;ACME\n", {}, "line 1: \"AG1\xE2\x9F\xA8U+202E\xE2\x9F\xA9\" is not an IBFM"},
      {"nothing but a header", "ibfm;dealer\r\n", {}, ""},
  };
  for (const FileCase& c : cases) {
    const AssignmentList list = AssignmentsFromFile(c.bytes);
    EXPECT_EQ(Taken(list), c.expected) << c.what;
    const QString error = QString::fromUtf8(c.error);
    // Only the start of the error is compared. An empty expected error is an empty prefix and
    // would pass against any error, so ok() is checked next.
    EXPECT_EQ(list.error.left(error.size()), error) << c.what;
    // ok() must hold exactly when no error is expected. The header-only case shows that a file
    // that yields no pairs still counts as ok.
    EXPECT_EQ(list.ok(), *c.error == '\0') << c.what;
  }
}

TEST(AssignmentsFromArguments, OneDealerManyPrinters) {
  // Each pair is numbered from 1 by its place among the arguments, so AG2 is 2. The repeated AG1
  // in third place adds nothing.
  const AssignmentList list = AssignmentsFromArguments(QStringLiteral("ACME"), {QStringLiteral("AG1"), QStringLiteral("AG2"), QStringLiteral("AG1")});
  EXPECT_EQ(Taken(list), (QStringList{QStringLiteral("AG1>ACME@1"), QStringLiteral("AG2>ACME@2")}));
  // Arguments have no line to name, so the error begins with the value itself.
  EXPECT_EQ(AssignmentsFromArguments(QStringLiteral("ACME"), {QStringLiteral("AG1"), QStringLiteral("AG 2")}).error,
            QStringLiteral("\"AG 2\" is not an IBFM: 1 to 32 letters and digits"));
  // A one-letter dealer code is refused even when every IBFM is valid.
  EXPECT_FALSE(AssignmentsFromArguments(QStringLiteral("A"), {QStringLiteral("AG1")}).ok()) << "a code of one letter";
}

TEST(AssignmentsFromLines, OneTypedIbfmALineEachBadOneNamedByItsLine) {
  // Blank lines still count, and surrounding spaces are trimmed, so "  AG2  " on the third line
  // becomes AG2@3. The trailing repeat of AG1 is dropped.
  const AssignmentList list =
      AssignmentsFromLines(QStringLiteral("ACME"), QStringLiteral("AG1\r\n\r\n  AG2  \nAG1\n"));
  EXPECT_EQ(Taken(list), QStringList({"AG1>ACME@1", "AG2>ACME@3"})) << "blank lines counted, a repeat taken once";
  EXPECT_EQ(AssignmentsFromLines(QStringLiteral("ACME"), QStringLiteral("AG1\n\nAG 2\n")).error,
            QStringLiteral("line 3: \"AG 2\" is not an IBFM: 1 to 32 letters and digits"));
  // Text made only of blank or space-filled lines gives no assignments.
  EXPECT_TRUE(AssignmentsFromLines(QStringLiteral("ACME"), QStringLiteral("\r\n \n")).assignments.empty());
}

TEST(DealerNameProblem, MarkupIsTextButALineBreakOrHiddenCharacterIsRefused) {
  // Each case pairs a name with whether DealerNameProblem should find nothing wrong. Markup and
  // non-ASCII letters pass as plain text, while line breaks, tabs, line separators, direction
  // overrides and zero-width characters are refused.
  const std::pair<const char*, bool> cases[] = {
      {"Acme d.o.o.", true},
      {"<script>alert(1)</script> & \"Co\"", true},
      {"\xC5\xA0umadija servis", true},  // Šumadija
      {"", false},
      {"   ", false},
      {"two\nlines", false},
      {"carriage\rreturn", false},
      {"tab\there", false},
      {"line\xE2\x80\xA8separator", false},   // U+2028
      {"right\xE2\x80\xAEto left", false},    // U+202E
      {"zero\xE2\x80\x8Bwidth", false},       // U+200B
  };
  for (const auto& [name, ok] : cases)
    EXPECT_EQ(DealerNameProblem(QString::fromUtf8(name)).isEmpty(), ok) << name;
  // The length limit is inclusive: kMaxDealerNameLength characters pass, and one more fails.
  EXPECT_TRUE(DealerNameProblem(QString(kMaxDealerNameLength, QLatin1Char('x'))).isEmpty());
  EXPECT_FALSE(DealerNameProblem(QString(kMaxDealerNameLength + 1, QLatin1Char('x'))).isEmpty());
}

}  // namespace
}  // namespace pralix::desk
