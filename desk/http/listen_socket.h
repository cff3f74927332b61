#pragma once
// The desk's listening socket, made by us rather than by the HTTP library
// so that a refused address or port comes back with the system's reason.

#include <QHostAddress>
#include <QString>

namespace pralix::desk {

struct ListenSocket {
  int fd = -1;
  quint16 port = 0;  // the one bound (a free one when 0 was asked)
  bool ipv6 = false;
};

// A socket listening on address:port; fd -1 and the reason in error when
// it cannot be had.
ListenSocket OpenListenSocket(const QHostAddress& address, quint16 port, QString* error);

}  // namespace pralix::desk
