// The desk's own port as an attacker meets it, without nginx in front:
// framing that could be read two ways, heads and bodies too large, slow
// and idle connections, and one address taking every connection.

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "support/desk_process.h"
#include "support/fresh_database.h"
#include "support/raw_http.h"
#include "support/sample_records.h"

namespace pralix::desk::test {
namespace {

using Clock = std::chrono::steady_clock;

// Returns the time elapsed since start in milliseconds, on the steady clock, which wall-clock
// changes cannot move. Callers compare the result against millisecond thresholds, such as 10'000
// for ten seconds.
qint64 SecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The desk's peak resident memory in KiB, from /proc.
qint64 PeakMemoryKiB(qint64 pid) {
  // VmHWM in the Linux per-process status file is the peak resident set size in kB. When the file
  // cannot be opened (the process is gone, or this is not Linux) or the line is absent, the result
  // is -1, so callers assert that it is positive.
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
  return -1;
}

// Members are constructed in declaration order. database_ must therefore stay above desk_, because
// desk_ is started on database_'s url. Each test gets a fresh SQLite database and its own desk
// process.
class DeskPortTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(desk_.ok()) << desk_.error().constData(); }
  quint16 port() { return desk_.port(); }
  // Counts the records by opening the database directly, not through the desk, so a refused
  // request that still wrote a row is caught.
  qint64 stored() { return database_.open()->recordCount(); }

  FreshDatabase database_{DatabaseKind::Sqlite};
  DeskServer desk_{database_.url()};
};

// what labels failure messages, and bytes are written to the socket exactly as they are.
struct RawCase {
  const char* what;
  QByteArray bytes;
  int status;  // 0: closed without an answer is right too
};

// Each is refused and its connection closed: nothing after it on the same
// connection is read as a request of its own.
TEST_F(DeskPortTest, BadFramingIsRefusedAndTheConnectionClosed) {
  const QByteArray body = SampleBody(QStringLiteral("AG100001"));
  const QByteArray form = "Content-Type: application/x-www-form-urlencoded\r\n";
  const QByteArray smuggled = "GET /login HTTP/1.1\r\nHost: desk\r\n\r\n";
  // Builds a single chunk: its size in hex, CRLF, the data, CRLF, then the zero-size last chunk. A
  // 200-byte body gives "c8\r\n…\r\n0\r\n\r\n". The smuggled GET added after several cases would
  // come back as a second answer if the desk kept reading past its refusal.
  const QByteArray chunkedBody = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
  // The expected statuses are grouped by cause: 400 for framing that reads two ways or for
  // malformed header lines, 501 for transfer codings other than plain chunked, 413 for a declared
  // length over the limit, 414 for an overlong target, and 431 for too many header lines.
  const RawCase cases[] = {
      {"length and chunked, a request behind",
       "POST /dijagnostika HTTP/1.1\r\nHost: desk\r\n" + form + "Content-Length: " + QByteArray::number(chunkedBody.size()) +
           "\r\nTransfer-Encoding: chunked\r\n\r\n" + chunkedBody + smuggled,
       400},
      {"two lengths",
       "POST /dijagnostika HTTP/1.1\r\nHost: desk\r\n" + form + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\nContent-Length: 3\r\n\r\n" + body + smuggled,
       400},
      {"xchunked", "POST /dijagnostika HTTP/1.1\r\nHost: desk\r\n" + form + "Transfer-Encoding: xchunked\r\n\r\n" + chunkedBody, 501},
      {"chunkedx", "POST /dijagnostika HTTP/1.1\r\nHost: desk\r\n" + form + "Transfer-Encoding: chunkedx\r\n\r\n" + chunkedBody, 501},
      {"chunked, identity",
       "POST /dijagnostika HTTP/1.1\r\nHost: desk\r\n" + form + "Transfer-Encoding: chunked, identity\r\n\r\n" + chunkedBody, 501},
      {"gzip, chunked",
       "POST /dijagnostika HTTP/1.1\r\nHost: desk\r\n" + form + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunkedBody, 501},
      {"a line without a colon", "GET /login HTTP/1.1\r\nHost: desk\r\nNoColonHere\r\n\r\n" + smuggled, 400},
      {"an empty header name", "GET /login HTTP/1.1\r\n: value\r\nHost: desk\r\n\r\n" + smuggled, 400},
      {"a bare CR in a header", "GET /login HTTP/1.1\r\nHost: desk\r\nX-A: a\rb\r\n\r\n" + smuggled, 400},
      {"a bare CR ending a line", "GET /login HTTP/1.1\r\nHost: desk\rX-A: b\r\n\r\n" + smuggled, 400},
      {"a space before the colon", "GET /login HTTP/1.1\r\nHost: desk\r\nX-A : b\r\n\r\n" + smuggled, 400},
      {"declared 256 MiB, no body sent",
       "POST /dijagnostika HTTP/1.1\r\nHost: desk\r\n" + form + "Content-Length: 268435456\r\n\r\n", 413},
      {"an address over 8 KiB", "GET /" + QByteArray(9 * 1024, 'a') + " HTTP/1.1\r\nHost: desk\r\n\r\n", 414},
      {"an address of 16 MiB", "GET /" + QByteArray(16 * 1024 * 1024, 'a') + " HTTP/1.1\r\nHost: desk\r\n\r\n", 414},
      {"101 header lines", [] {
         QByteArray head = "GET /login HTTP/1.1\r\nHost: desk\r\n";
         // 100 added lines plus Host make 101 header lines, one more than this case expects the
         // desk to accept.
         for (int i = 0; i < 100; ++i) head += "X-" + QByteArray::number(i) + ": v\r\n";
         return head + "\r\n";
       }(), 431},
      {"100 000 header lines", [] {
         QByteArray head = "GET /login HTTP/1.1\r\nHost: desk\r\n";
         for (int i = 0; i < 100000; ++i) head += "X-" + QByteArray::number(i) + ": v\r\n";
         return head + "\r\n";
       }(), 431},
      {"a chunked body over 64 KiB",
       "POST /dijagnostika HTTP/1.1\r\nHost: desk\r\n" + form + "Transfer-Encoding: chunked\r\n\r\n" +
           QByteArray::number(70000, 16) + "\r\n" + QByteArray(70000, 'x') + "\r\n0\r\n\r\n",
       0},
  };
  for (const RawCase& c : cases) {
    // Each case gets a fresh connection, so one case's refusal or close cannot affect the next.
    HttpConnection connection(port());
    connection.send(c.bytes);  // the desk may close before it has read it all
    const HttpReply reply = connection.receive();
    if (c.status == 0) {
      // The library cannot answer in the middle of a body: it closes.
      EXPECT_TRUE(reply.status == 0 || reply.status == 413) << c.what << ": " << reply.status;
    } else {
      EXPECT_EQ(reply.status, c.status) << c.what;
    }
    // Waits up to 20 000 ms. Closing is required even after an answer, so that nothing left in the
    // stream is parsed.
    EXPECT_TRUE(connection.closedWithin(20'000)) << c.what << ": the connection stays open";
  }
  EXPECT_EQ(stored(), 0) << "a refused request stored a record";
  // Proves that the desk still serves after every refusal, and that the count of 0 above was not
  // caused by a broken desk.
  EXPECT_EQ(Exchange(port(), DiagDataPost(body)).status, 200);
  EXPECT_EQ(stored(), 1);
}

TEST_F(DeskPortTest, ConnectionCloseAndHttp10CloseAfterTheAnswer) {
  const RawCase cases[] = {
      {"Connection: close", "GET /login HTTP/1.1\r\nHost: desk\r\nConnection: close\r\n\r\n", 200},
      {"HTTP/1.0", "GET /login HTTP/1.0\r\n\r\n", 200},
  };
  for (const RawCase& c : cases) {
    HttpConnection connection(port());
    connection.send(c.bytes);
    EXPECT_EQ(connection.receive().status, c.status) << c.what;
    EXPECT_TRUE(connection.closedWithin(5'000)) << c.what;
  }
  // For contrast, a plain HTTP/1.1 request without Connection: close leaves the connection usable
  // for a second request.
  HttpConnection kept(port());
  kept.send("GET /login HTTP/1.1\r\nHost: desk\r\n\r\n");
  EXPECT_EQ(kept.receive().status, 200);
  kept.send("GET /login HTTP/1.1\r\nHost: desk\r\n\r\n");
  EXPECT_EQ(kept.receive().status, 200) << "HTTP/1.1 keeps the connection for the next request";
}

TEST_F(DeskPortTest, HeadAnswersLikeGetWithoutItsBody) {
  const HttpReply get = Exchange(port(), BuildRequest("GET", "/login", {}, ""));
  ASSERT_EQ(get.status, 200);
  HttpConnection connection(port());
  // Both requests are pipelined in one write. The GET's Connection: close makes the desk close
  // after answering it, so unread() then holds both answers back to back.
  connection.send("HEAD /login HTTP/1.1\r\nHost: desk\r\n\r\n"
                  "GET /login HTTP/1.1\r\nHost: desk\r\nConnection: close\r\n\r\n");
  ASSERT_TRUE(connection.closedWithin(20'000));
  const QByteArray bytes = connection.unread();
  const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
  ASSERT_GT(headEnd, 0);
  EXPECT_TRUE(bytes.startsWith("HTTP/1.1 200")) << bytes.left(200).constData();
  // If the HEAD answer carried a body, the bytes after its blank line would be that body rather
  // than the next status line.
  EXPECT_TRUE(bytes.mid(headEnd + 4).startsWith("HTTP/1.1 200")) << "a body followed the HEAD answer";
  EXPECT_TRUE(bytes.left(headEnd).toLower().contains("content-type: text/html"));
  // Compares the tail of a separate GET's body, showing that the pipelined GET's body arrived
  // whole.
  EXPECT_TRUE(bytes.endsWith(get.body.right(16))) << "the GET after it lost its body";
}

// Six clients each declaring 256 MiB and sending as much as they can: the
// desk answers 413 before reading and its memory stays where it was.
TEST_F(DeskPortTest, HugeBodiesAreNotRead) {
  const qint64 before = PeakMemoryKiB(desk_.processId());
  ASSERT_GT(before, 0);
  std::vector<std::thread> clients;
  // Sized before the threads start, so each thread writes only its own element and no lock is
  // needed. The value -1 marks a thread that never recorded a status.
  std::vector<int> statuses(6, -1);
  for (int i = 0; i < 6; ++i)
    clients.emplace_back([this, i, &statuses] {
      HttpConnection connection(port());
      connection.send(
          "POST /dijagnostika HTTP/1.1\r\nHost: desk\r\nContent-Type: application/x-www-form-urlencoded\r\n"
          "Content-Length: 268435456\r\n\r\n");
      const QByteArray block(1 << 20, 'x');
      // Sends at most 128 one-MiB blocks, half of the declared 256 MiB. The loop stops early once
      // send fails, as it does after the desk closes.
      for (int sent = 0; sent < 128 && connection.send(block); ++sent) {
      }
      statuses[std::size_t(i)] = connection.receive().status;
    });
  for (std::thread& client : clients) client.join();
  for (const int status : statuses) EXPECT_TRUE(status == 413 || status == 0) << status;
  const qint64 after = PeakMemoryKiB(desk_.processId());
  // 32 × 1024 KiB is 32 MiB. Buffering the bodies would have meant up to 6 × 128 MiB.
  EXPECT_LT(after - before, 32 * 1024) << "the desk grew from " << before << " KiB to " << after << " KiB";
  EXPECT_EQ(stored(), 0);
}

// Slow and idle clients are closed on their deadlines, and a normal request
// meanwhile is answered at once.
TEST_F(DeskPortTest, SlowAndIdleConnectionsAreClosedOnTime) {
  // Taken before the connections open, so the elapsed checks below are lower bounds on the desk's
  // deadlines.
  const auto start = Clock::now();
  HttpConnection trickling(port());   // a head a byte every second
  HttpConnection halfSent(port());    // a head never finished
  HttpConnection stalledBody(port()); // a body that stops
  HttpConnection idle(port());        // a kept-alive connection left alone
  halfSent.send("GET /login HTTP/1.1\r\nHost: desk\r\n");
  stalledBody.send(
      "POST /dijagnostika HTTP/1.1\r\nHost: desk\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 100\r\n\r\nident=");
  idle.send("GET /login HTTP/1.1\r\nHost: desk\r\n\r\n");
  ASSERT_EQ(idle.receive().status, 200);
  const auto idleSince = Clock::now();

  // At 500 ms per byte, this head of 81 bytes would take about 40 s, longer than the 30 s waited
  // below. The thread returns as soon as a send fails after the desk closes.
  std::thread slow([&trickling] {
    const QByteArray head = "GET /login HTTP/1.1\r\nHost: desk\r\nX-Slow: " + QByteArray(40, 'a');
    for (const char c : head) {
      if (!trickling.send(QByteArray(1, c))) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  // Meanwhile the desk answers others.
  EXPECT_EQ(Exchange(port(), DiagDataPost(SampleBody(QStringLiteral("AG100002")))).status, 200);

  EXPECT_TRUE(halfSent.closedWithin(30'000));
  EXPECT_GE(SecondsSince(start), 10'000) << "closed before its 10 s";
  EXPECT_TRUE(trickling.closedWithin(30'000));
  EXPECT_GE(SecondsSince(start), 10'000);
  EXPECT_TRUE(stalledBody.closedWithin(30'000));
  EXPECT_TRUE(idle.closedWithin(30'000));
  // Measured from the idle connection's last answer, not from start, because the keep-alive
  // deadline runs from there.
  EXPECT_GE(SecondsSince(idleSince), 15'000) << "an idle keep-alive closed before its 15 s";
  slow.join();
  EXPECT_EQ(Exchange(port(), BuildRequest("GET", "/login", {}, "")).status, 200);
  EXPECT_EQ(stored(), 1);
}

// One address holds at most 64 connections; another address still gets in.
TEST_F(DeskPortTest, OneAddressCannotTakeEveryConnection) {
  // unique_ptr keeps each connection at a stable address and open until it is removed from the
  // vector.
  std::vector<std::unique_ptr<HttpConnection>> held;
  for (int i = 0; i < 64; ++i) {
    held.push_back(std::make_unique<HttpConnection>(port()));
    // Without the blank line, each head stays unfinished, so every connection remains occupied.
    ASSERT_TRUE(held.back()->send("GET /login HTTP/1.1\r\nHost: desk\r\n"));  // half a head, held open
  }
  HttpConnection oneTooMany(port());
  oneTooMany.send("GET /login HTTP/1.1\r\nHost: desk\r\n\r\n");
  // Status 0 means the connection closed without any answer.
  EXPECT_EQ(oneTooMany.receive().status, 0) << "the 65th connection of one address was served";

  HttpConnection otherClient(port(), "127.0.0.2");
  otherClient.send("GET /login HTTP/1.1\r\nHost: desk\r\n\r\n");
  EXPECT_EQ(otherClient.receive().status, 200);

  // Destroying the last holder closes its socket. The desk learns of the close asynchronously,
  // hence the up to 50 retries 100 ms apart, about 5 s in all.
  held.pop_back();
  // The freed place is taken again once the desk has seen the close.
  int status = 0;
  for (int attempt = 0; attempt < 50 && status == 0; ++attempt) {
    status = Exchange(port(), BuildRequest("GET", "/login", {}, "")).status;
    if (status == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(status, 200);
}

TEST(DeskPortBehindProxy, TheTrustedProxyIsNotHeldToOneAddressesLimit) {
  FreshDatabase database(DatabaseKind::Sqlite);
  // The test expects connections from the trusted proxy address to be exempt from the
  // 64-per-address limit, so 80 at once are all served.
  DeskServer desk(database.url(), {QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")});
  ASSERT_TRUE(desk.ok()) << desk.error().constData();
  std::vector<std::unique_ptr<HttpConnection>> held;
  for (int i = 0; i < 80; ++i) {
    held.push_back(std::make_unique<HttpConnection>(desk.port()));
    // All 80 requests are sent before any answer is read, so all 80 connections are open at the
    // same time.
    held.back()->send("GET /login HTTP/1.1\r\nHost: desk\r\n\r\n");
  }
  for (auto& connection : held) EXPECT_EQ(connection->receive().status, 200);
}

}  // namespace
}  // namespace pralix::desk::test
