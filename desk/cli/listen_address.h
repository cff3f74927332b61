#pragma once
// The address "serve --listen" takes.

#include <QHostAddress>
#include <QString>
#include <optional>

namespace pralix::desk {

struct ListenAddress {
  QHostAddress address;
  quint16 port = 0;
  QString url() const;  // "http://127.0.0.1:8080", "http://[::1]:8080"
};

// "HOST:PORT" with an IP address, "[IPv6]:PORT" or "localhost:PORT".
std::optional<ListenAddress> ParseListenAddress(const QString& text);

}  // namespace pralix::desk
