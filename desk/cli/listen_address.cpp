#include "cli/listen_address.h"

namespace pralix::desk {

QString ListenAddress::url() const {
  const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                           ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                           : address.toString();
  return QStringLiteral("http://%1:%2").arg(host).arg(port);
}

std::optional<ListenAddress> ParseListenAddress(const QString& text) {
  const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
  if (colon <= 0) return std::nullopt;
  QString host = text.left(colon);
  bool portOk = false;
  const uint port = text.mid(colon + 1).toUInt(&portOk);
  if (!portOk || port > 65535) return std::nullopt;
  if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
  else if (host.contains(QLatin1Char(':'))) return std::nullopt;  // IPv6 needs brackets
  ListenAddress listen;
  listen.address = host == QLatin1String("localhost") ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(host);
  listen.port = quint16(port);
  if (listen.address.isNull()) return std::nullopt;
  return listen;
}

}  // namespace pralix::desk
