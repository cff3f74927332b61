/*
 * Opens a TCP listening socket for one IPv4 or IPv6 address using the POSIX calls directly. It
 * returns the descriptor, the port actually bound and the family. On failure it returns fd -1 with
 * strerror's text for the call that failed.
 */
#include "http/listen_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pralix::desk {
namespace {

// errno is read into error before close, so the close cannot overwrite the reason.
ListenSocket Failed(int fd, QString* error) {
  *error = QString::fromLocal8Bit(std::strerror(errno));
  if (fd >= 0) ::close(fd);
  return {};
}

}  // namespace

ListenSocket OpenListenSocket(const QHostAddress& address, quint16 port, QString* error) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  // Any address whose protocol is not IPv6 takes the IPv4 branch.
  const bool ipv6 = address.protocol() == QAbstractSocket::IPv6Protocol;
  if (ipv6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    std::memcpy(&in6->sin6_addr, &bytes, sizeof bytes);
    length = sizeof *in6;
  } else {
    auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
    in4->sin_family = AF_INET;
    in4->sin_port = htons(port);
    in4->sin_addr.s_addr = htonl(address.toIPv4Address());
    length = sizeof *in4;
  }
  const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Failed(fd, error);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // An IPv6 socket is limited to IPv6, so it never also takes IPv4 traffic on the same port.
  if (ipv6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) return Failed(fd, error);
  if (::listen(fd, SOMAXCONN) != 0) return Failed(fd, error);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  // The port is read back from getsockname, so asking for port 0 reports the port the kernel
  // picked.
  sockaddr_storage bound{};
  socklen_t boundLength = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
  const quint16 boundPort = ipv6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                 : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return {fd, boundPort, ipv6};
}

}  // namespace pralix::desk
