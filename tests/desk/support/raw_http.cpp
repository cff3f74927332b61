/*
 * Writes and reads HTTP/1.1 by hand over blocking loopback TCP sockets. BuildRequest assembles the
 * exact bytes, and HttpConnection sends them and parses answers out of its buffer_. That buffer
 * persists across receive() and closedWithin(), so bytes beyond one answer stay for the next call
 * or for unread(). Answers are framed by Content-Length or, when Transfer-Encoding is chunked,
 * decoded by DecodeChunks. Exchange ties send and receive together for one request on a fresh
 * connection.
 */
#include "support/raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace pralix::desk::test {

QByteArray HttpReply::header(const QByteArray& name) const {
  // Splitting on '\n' and trimming removes the '\r' of each CRLF. The first line with a matching
  // name, compared without case, wins. The status line, and lines whose colon is at position 0,
  // never match.
  for (const QByteArray& line : head.split('\n')) {
    const int colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) return line.mid(colon + 1).trimmed();
  }
  return QByteArray();
}

QByteArray BuildRequest(const QByteArray& method, const QByteArray& path, const Headers& headers,
                        const QByteArray& body) {
  QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  bool hasLength = false;
  for (const auto& header : headers) {
    request += header.first + ": " + header.second + "\r\n";
    // A caller-given Content-Length is kept as is, even if it disagrees with the body, so tests
    // can send mismatched lengths.
    hasLength = hasLength || header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
  }
  if (!hasLength) request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  return request + "\r\n" + body;
}

QByteArray DiagDataPost(const QByteArray& body, const Headers& extra) {
  Headers headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                     {"Accept", "text/html, */*"},
                     {"User-Agent", "Mozilla/5.0 (Windows NT 6.1; rv:29.0) Gecko/20100101 Firefox/29.0"}};
  // The extra headers go after the three defaults.
  return BuildRequest("POST", "/dijagnostika", headers + extra, body);
}

namespace {

// The bytes a whole chunked body takes, with the body decoded into reply;
// -1 while it is not all there.
qsizetype DecodeChunks(const QByteArray& data, HttpReply& reply) {
  QByteArray body;
  int chunks = 0;
  qsizetype at = 0;
  for (;;) {
    // Worked example: "5\r\nhello\r\n0\r\n\r\n" finds lineEnd 1 and size 5. It needs at least
    // 1+2+5+2 = 10 bytes and takes "hello". Then at = 10, lineEnd = 11 and size 0, which needs 15
    // bytes and returns 15.
    const qsizetype lineEnd = data.indexOf("\r\n", at);
    if (lineEnd < 0) return -1;
    bool ok = false;
    const qsizetype size = data.mid(at, lineEnd - at).toLongLong(&ok, 16);
    if (!ok || data.size() < lineEnd + 2 + size + 2) return -1;
    if (size == 0) {
      reply.body = body;
      reply.chunked = true;
      reply.chunks = chunks;
      // The +4 covers the CRLF after "0" and the CRLF of the empty line that ends the body.
      return lineEnd + 4;
    }
    body += data.mid(lineEnd + 2, size);
    ++chunks;
    at = lineEnd + 2 + size + 2;
  }
}

}  // namespace

HttpConnection::HttpConnection(quint16 port, const char* sourceAddress) {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A 120 s limit on both receiving and sending makes a stalled server fail the call instead of
  // blocking forever.
  timeval limit{120, 0};
  setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  // The source address must be bound before connect so the server sees the connection coming from
  // it.
  if (sourceAddress) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, sourceAddress, &source.sin_addr);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&source), sizeof source);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure socket_ becomes -1. After that send() returns false, receive() gives a status-0
  // reply, and connected() is false.
  if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket_);
    socket_ = -1;
  }
}

HttpConnection::~HttpConnection() {
  if (socket_ >= 0) ::close(socket_);
}

bool HttpConnection::send(const QByteArray& bytes) {
  qsizetype sent = 0;
  while (socket_ >= 0 && sent < bytes.size()) {
    // The loop handles partial sends. MSG_NOSIGNAL makes a closed peer return an error instead of
    // raising SIGPIPE.
    const ssize_t n = ::send(socket_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += n;
  }
  return socket_ >= 0;
}

HttpReply HttpConnection::receive() {
  HttpReply reply;
  qsizetype headEnd = -1;
  qsizetype length = -1;
  char chunk[16384];
  for (;;) {
    if (headEnd < 0 && (headEnd = buffer_.indexOf("\r\n\r\n")) >= 0) {
      reply.head = buffer_.left(headEnd);
      // Without a Content-Length header, the empty value parses as 0, so the body is taken as
      // empty.
      length = reply.header("Content-Length").toLongLong();
    }
    if (headEnd >= 0 && reply.header("Transfer-Encoding") == "chunked") {
      if (const qsizetype used = DecodeChunks(buffer_.mid(headEnd + 4), reply); used >= 0) {
        buffer_.remove(0, headEnd + 4 + used);
        // The status sits at a fixed offset: "HTTP/1.1 200 OK".mid(9, 3) is "200".
        reply.status = reply.head.mid(9, 3).toInt();
        return reply;
      }
    } else if (headEnd >= 0 && buffer_.size() >= headEnd + 4 + length) {
      reply.body = buffer_.mid(headEnd + 4, length);
      // Only this answer's bytes are removed; anything after it stays for the next receive().
      buffer_.remove(0, headEnd + 4 + length);
      reply.status = reply.head.mid(9, 3).toInt();
      return reply;
    }
    const ssize_t n = socket_ < 0 ? -1 : ::recv(socket_, chunk, sizeof chunk, 0);
    // Close, error or time-out before a whole answer gives a default reply with status 0. The
    // partial bytes are left in buffer_.
    if (n <= 0) return HttpReply();
    buffer_.append(chunk, n);
  }
}

bool HttpConnection::closedWithin(int waitMs) {
  char chunk[16384];
  for (;;) {
    pollfd wanted{socket_, POLLIN, 0};
    // A poll time-out returns false (still open). An invalid socket counts as already closed.
    if (socket_ < 0 || ::poll(&wanted, 1, waitMs) <= 0) return socket_ < 0;
    const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
    // An orderly close (0) and a reset (error) both count as closed.
    if (n <= 0) return true;
    buffer_.append(chunk, n);
  }
}

HttpReply Exchange(quint16 port, const QByteArray& request) {
  // The connection is destroyed on return, which closes the socket.
  HttpConnection connection(port);
  if (!connection.send(request)) return HttpReply();
  return connection.receive();
}

}  // namespace pralix::desk::test
