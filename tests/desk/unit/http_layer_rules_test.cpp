// The HTTP layer's own rules, apart from the library: which heads are
// refused before a body is read, when a connection has waited too long, and
// how many connections one address may hold.

#include <gtest/gtest.h>

#include "http/connection_admission.h"
#include "http/connection_deadlines.h"
#include "http/request_framing.h"

namespace pralix::desk {
namespace {

// One row of the framing table. The accepted rows expect status 0 from JudgeFraming, and chunked
// is compared only for a verdict that is ok.
struct FramingCase {
  const char* what;
  QByteArray target;
  HeaderList headers;
  int status;
  bool chunked = false;
};

// Builds count distinct header lines of the form "X-Line-i: v". Even 101 of them stay far below 32
// KiB, so the 431 for 101 lines can only come from the line count and not from the size.
HeaderList ManyLines(int count) {
  HeaderList headers;
  for (int i = 0; i < count; ++i) headers += {"X-Line-" + QByteArray::number(i), "v"};
  return headers;
}

// Grouped by reason: framing that two readers could read differently gets 400, a transfer coding
// other than exactly one "chunked" gets 501, and a body, target or head that is too big gets 413,
// 414 or 431. Bad bytes in a header get 400.
TEST(JudgeFraming, RefusesWhatCouldBeReadTwoWaysOrCostsTooMuch) {
  // Default limits. The edges below (64 KiB body, 8 KiB target, 100 header lines, 32 KiB of
  // headers) are what these defaults must yield.
  const HttpLimits limits;
  // 32 KiB of headers exactly: name + value + 4 bytes for ": " and CRLF.
  const HeaderList at32KiB = {{"X-Big", QByteArray(32 * 1024 - 5 - 4, 'a')}};
  // One byte longer than at32KiB. The name "X-Big" is 5 bytes, the value is 32768 - 8 = 32760
  // bytes and the framing adds 4, which makes 32769 bytes, one past the limit.
  const HeaderList over32KiB = {{"X-Big", QByteArray(32 * 1024 - 5 - 3, 'a')}};
  // "/" plus 8191 letters is a target of exactly 8192 bytes and passes; one letter more gives 414.
  // A duplicate Content-Length is refused even when both copies agree and the names differ only in
  // case.
  const FramingCase cases[] = {
      {"a plain GET", "/", {{"Host", "desk"}}, 0},
      {"a POST with its length", "/dijagnostika", {{"Content-Length", "10"}}, 0},
      {"chunked alone", "/dijagnostika", {{"Transfer-Encoding", "chunked"}}, 0, true},
      {"chunked in capitals", "/dijagnostika", {{"Transfer-Encoding", "Chunked"}}, 0, true},
      {"length and chunked", "/dijagnostika", {{"Content-Length", "5"}, {"Transfer-Encoding", "chunked"}}, 400},
      {"chunked and length", "/dijagnostika", {{"Transfer-Encoding", "chunked"}, {"Content-Length", "5"}}, 400},
      {"two different lengths", "/dijagnostika", {{"Content-Length", "5"}, {"Content-Length", "6"}}, 400},
      {"the same length twice", "/dijagnostika", {{"Content-Length", "5"}, {"content-length", "5"}}, 400},
      {"a length that is no number", "/dijagnostika", {{"Content-Length", "5x"}}, 400},
      {"a negative length", "/dijagnostika", {{"Content-Length", "-1"}}, 400},
      {"xchunked", "/dijagnostika", {{"Transfer-Encoding", "xchunked"}}, 501},
      {"chunkedx", "/dijagnostika", {{"Transfer-Encoding", "chunkedx"}}, 501},
      {"chunked, identity", "/dijagnostika", {{"Transfer-Encoding", "chunked, identity"}}, 501},
      {"gzip, chunked", "/dijagnostika", {{"Transfer-Encoding", "gzip, chunked"}}, 501},
      {"two coding headers", "/dijagnostika", {{"Transfer-Encoding", "chunked"}, {"Transfer-Encoding", "chunked"}}, 501},
      {"a length of 64 KiB", "/dijagnostika", {{"Content-Length", "65536"}}, 0},
      {"a length over 64 KiB", "/dijagnostika", {{"Content-Length", "65537"}}, 413},
      {"a length of 256 MiB", "/dijagnostika", {{"Content-Length", "268435456"}}, 413},
      {"a target of 8 KiB", "/" + QByteArray(8 * 1024 - 1, 'a'), {}, 0},
      {"a target over 8 KiB", "/" + QByteArray(8 * 1024, 'a'), {}, 414},
      {"100 header lines", "/", ManyLines(100), 0},
      {"101 header lines", "/", ManyLines(101), 431},
      {"headers of 32 KiB", "/", at32KiB, 0},
      {"headers over 32 KiB", "/", over32KiB, 431},
      {"an empty header name", "/", {{"", "x"}}, 400},
      {"a name with a space", "/", {{"Content Length", "5"}}, 400},
      {"a bare CR in a value", "/", {{"X-A", "a\rb"}}, 400},
      {"a NUL in a value", "/", {{"X-A", QByteArray("a\0b", 3)}}, 400},
      {"a tab and UTF-8 in a value", "/", {{"X-A", "a\tb \xC5\xA1"}}, 0},
  };
  // Each row is judged alone with the same limits, so the rows cannot affect one another.
  for (const FramingCase& c : cases) {
    const FramingVerdict verdict = JudgeFraming(c.target, c.headers, limits);
    EXPECT_EQ(verdict.status, c.status) << c.what;
    // A refused verdict's chunked flag means nothing, so it is only checked when the head was
    // accepted.
    if (verdict.ok()) EXPECT_EQ(verdict.chunked, c.chunked) << c.what;
  }
}

// The spaces around the number are dropped before it is read, so " 1234 " counts as a length of
// 1234.
TEST(JudgeFraming, ReadsTheDeclaredLength) {
  const FramingVerdict verdict = JudgeFraming("/dijagnostika", {{"Content-Length", " 1234 "}}, HttpLimits{});
  ASSERT_TRUE(verdict.ok());
  EXPECT_EQ(verdict.declaredLength, 1234);
}

// A timeline of one connection's events and what the sweep then names.
TEST(ConnectionDeadlines, EachPhaseEndsOnItsOwnClock) {
  // With a 10 s head deadline and a 15 s keep-alive idle time, connections 1 and 2 run out at
  // different times. The 30 s body deadline of connection 3 comes from the defaults.
  HttpLimits limits;
  limits.headerDeadlineMs = 10'000;
  limits.idleKeepAliveMs = 15'000;
  ConnectionDeadlines deadlines(limits);

  // Connection 1's first head deadline counts from opening at 0, not from its request line at
  // 9'000. That is why it is named at 10'001.
  deadlines.opened(1, 0);      // sends its head a byte at a time
  deadlines.requestLine(1, 9'000);  // the line alone does not buy more time
  deadlines.opened(2, 0);      // a whole request, then an idle keep-alive
  deadlines.requestLine(2, 10);
  deadlines.headComplete(2, 20);
  deadlines.bodyComplete(2, 30);
  deadlines.answered(2, 40);
  deadlines.opened(3, 0);      // a body a byte at a time: 30 s in all
  deadlines.requestLine(3, 10);
  deadlines.headComplete(3, 20);
  deadlines.opened(4, 0);      // waits for a long commit: never ours to end
  deadlines.requestLine(4, 10);
  deadlines.headComplete(4, 20);
  deadlines.bodyComplete(4, 30);

  // The deadlines include their edge: at exactly 10'000 nothing is overdue, and one millisecond
  // later connection 1 is. Connection 2 idles from its answer at 40, so its limit is 15'040.
  // Connection 3's body time counts from its head at 20, so its limit is 30'020.
  EXPECT_TRUE(deadlines.overdue(10'000).empty());
  EXPECT_EQ(deadlines.overdue(10'001), std::vector<ConnectionDeadlines::Id>{1});
  EXPECT_TRUE(deadlines.overdue(15'040).empty());
  EXPECT_EQ(deadlines.overdue(15'041), std::vector<ConnectionDeadlines::Id>{2});
  EXPECT_TRUE(deadlines.overdue(30'020).empty());
  EXPECT_EQ(deadlines.overdue(30'021), std::vector<ConnectionDeadlines::Id>{3});
  // Connection 4 has its whole body and waits for an answer, which has no deadline. The others
  // were named once and then dropped, which is why count() is 1 and that one is mid-request.
  EXPECT_TRUE(deadlines.overdue(1'000'000).empty());
  EXPECT_EQ(deadlines.count(), 1u);
  EXPECT_EQ(deadlines.midRequest(), 1u);
}

// With the default limits a kept-alive connection idles from its answer at 4. A request line at
// 14'000 comes before the idle time runs out and starts a new head deadline of its own from that
// moment.
TEST(ConnectionDeadlines, AKeptAliveRequestHasItsOwnHeadDeadline) {
  ConnectionDeadlines deadlines(HttpLimits{});
  deadlines.opened(7, 0);
  deadlines.requestLine(7, 1);
  deadlines.headComplete(7, 2);
  deadlines.bodyComplete(7, 3);
  deadlines.answered(7, 4);
  deadlines.requestLine(7, 14'000);  // the next request starts late but in time
  EXPECT_TRUE(deadlines.overdue(24'000).empty());
  EXPECT_EQ(deadlines.overdue(24'001), std::vector<ConnectionDeadlines::Id>{7});
  // A connection that has been named overdue is no longer tracked, so a later sweep returns
  // nothing for it.
  EXPECT_TRUE(deadlines.overdue(99'000).empty()) << "named once";
}

// The per-address limit is 2 and the overall limit is 5. The proxy is exempt from the per-address
// limit but counts toward the total.
TEST(ConnectionAdmission, HoldsEachAddressButNotTheTrustedProxy) {
  HttpLimits limits;
  limits.maxConnectionsPerAddress = 2;
  limits.maxConnections = 5;
  const QHostAddress proxy(QStringLiteral("127.0.0.1"));
  const QHostAddress client(QStringLiteral("192.0.2.7"));
  const QHostAddress mapped(QStringLiteral("::ffff:192.0.2.7"));
  const QHostAddress other(QStringLiteral("2001:db8::1"));
  ConnectionAdmission admission(limits, {proxy});

  EXPECT_TRUE(admission.admit(client));
  // The IPv4-mapped form counts as the same address as the plain IPv4 one, so the third admit of
  // client below goes over the per-address limit of 2.
  EXPECT_TRUE(admission.admit(mapped)) << "the same address written as IPv6";
  EXPECT_FALSE(admission.admit(client));
  EXPECT_TRUE(admission.admit(other));
  EXPECT_TRUE(admission.admit(proxy));
  EXPECT_TRUE(admission.admit(proxy)) << "a proxy carries many clients";
  // At this point the total is 5: client, mapped, other, proxy and proxy.
  EXPECT_FALSE(admission.admit(proxy)) << "but not past the overall limit";
  // Releasing the mapped form frees a slot for the plain IPv4 address, so client fits again and
  // the total falls from 5 to 4.
  admission.release(mapped);
  EXPECT_EQ(admission.total(), 4);
  EXPECT_TRUE(admission.admit(client));
}

}  // namespace
}  // namespace pralix::desk
