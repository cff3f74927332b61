// Raw bytes from a client, as they reach the desk's HTTP layer on a real
// loopback connection: the library's parsing, our framing rules and the
// hand-over to the handler (an echo that records what it was given).
// Each input is sent on a new connection whose writing side is then shut,
// and read until the desk closes it; once nothing more comes and nothing
// waits for the handler, the rig's clock jumps a day ahead, so that a
// request left unfinished meets its deadline at once.
// Properties:
// - the desk neither crashes nor holds the connection (the read ends);
// - every request the handler sees is within the limits: target at most
//   8 KiB, at most 100 header lines, body at most 64 KiB;
// - a head naming both Content-Length and Transfer-Encoding, two lengths or
//   a coding other than chunked reaches no handler, nor does anything
//   sent after it on that connection;
// - every answer starts with an HTTP/1.x status line of three digits, and
//   there are no more handled requests than request lines sent.

#include <QCoreApplication>
#include <QHostAddress>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "http/http_limits.h"
#include "http/mhd_server_adapter.h"

namespace {

using namespace pralix::desk;

struct RecordingEcho : HttpRequestHandler {
  std::vector<HttpRequest> seen;
  void handle(const HttpRequest& request, AnswerFunction answer) override {
    seen.push_back(request);
    answer(HttpAnswer{200, "seen " + QByteArray::number(request.body.size()) + "\n", {}});
  }
};

qint64 clockMs = 0;

struct Rig {
  Rig() {
    static int argc = 1;
    static char name[] = "fuzz_http_request_handling";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QCoreApplication>(argc, argv);
    server = std::make_unique<MhdServerAdapter>(echo, HttpLimits{}, QList<QHostAddress>{}, [] { return clockMs; });
    QString error;
    FUZZ_CHECK(server->listenOn(QHostAddress::LocalHost, 0, &error));
  }
  std::unique_ptr<QCoreApplication> application;
  RecordingEcho echo;
  std::unique_ptr<MhdServerAdapter> server;
};

// Everything the desk sends until it closes, with the event loop turning.
QByteArray SendAndReadToClose(MhdServerAdapter& server, const QByteArray& input) {
  const quint16 port = server.port();
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  FUZZ_CHECK(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
  qsizetype sent = 0;
  while (sent < input.size()) {
    const ssize_t n = ::send(fd, input.constData() + sent, size_t(input.size() - sent), MSG_NOSIGNAL);
    if (n <= 0) break;  // the desk has closed already
    sent += n;
  }
  ::shutdown(fd, SHUT_WR);
  QByteArray received;
  char chunk[16384];
  int quietTurns = 0;
  for (int turns = 0;; ++turns) {
    QCoreApplication::processEvents();
    pollfd wanted{fd, POLLIN, 0};
    if (::poll(&wanted, 1, 1) > 0) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      received.append(chunk, n);
      quietTurns = 0;
    } else if (++quietTurns >= 2 && server.unansweredCount() == 0) {
      clockMs += 24LL * 3600 * 1000;
      server.closeOverdueConnections();
    }
    FUZZ_CHECK(turns < 20000);  // some 20 s: the desk held the connection
  }
  ::close(fd);
  return received;
}

// The first head's framing headers, read plainly: true when they are ones
// the desk must refuse.
bool FirstHeadIsAmbiguous(const QByteArray& input) {
  const qsizetype end = input.indexOf("\r\n\r\n");
  if (end < 0) return false;
  int lengths = 0;
  int codings = 0;
  bool otherCoding = false;
  for (const QByteArray& line : input.left(end).split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed().toLower();
    if (name == "content-length") ++lengths;
    if (name == "transfer-encoding") {
      ++codings;
      otherCoding = otherCoding || value != "chunked";
    }
  }
  return (lengths > 0 && codings > 0) || lengths > 1 || codings > 1 || otherCoding;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  rig.echo.seen.clear();
  const QByteArray received = SendAndReadToClose(*rig.server, input);

  const HttpLimits limits;
  for (const HttpRequest& request : rig.echo.seen) {
    FUZZ_CHECK(request.body.size() <= limits.maxBodyBytes);
    FUZZ_CHECK(request.headers.size() <= limits.maxHeaderLines);
    FUZZ_CHECK(request.path.toUtf8().size() + request.query.size() <= limits.maxTargetBytes + 1);
  }
  if (FirstHeadIsAmbiguous(input)) FUZZ_CHECK(rig.echo.seen.empty());
  FUZZ_CHECK(qsizetype(rig.echo.seen.size()) <= input.count(" HTTP/1."));
  qsizetype at = 0;
  while ((at = received.indexOf("HTTP/1.", at)) >= 0) {
    if (at == 0 || received.mid(at - 2, 2) == "\r\n" || received.mid(at - 1, 1) == "\n") {
      FUZZ_CHECK(received.size() >= at + 12);
      FUZZ_CHECK(received.at(at + 8) == ' ');
      for (int i = 9; i < 12; ++i) FUZZ_CHECK(received.at(at + i) >= '0' && received.at(at + i) <= '9');
    }
    at += 7;
  }
  return 0;
}
