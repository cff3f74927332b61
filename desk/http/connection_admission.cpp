/*
 * Counts open connections in total and per client address. A connection is admitted only while it
 * stays under both limits, and trusted proxies count only toward the total. release undoes exactly
 * what admit counted.
 */
#include "http/connection_admission.h"

namespace pralix::desk {

QString ConnectionAdmission::key(const QHostAddress& peer) {
  bool mapped = false;
  const quint32 v4 = peer.toIPv4Address(&mapped);
  return mapped ? QHostAddress(v4).toString() : peer.toString();
}

bool ConnectionAdmission::trusted(const QHostAddress& peer) const {
  for (const QHostAddress& proxy : trusted_)
    if (peer.isEqual(proxy, QHostAddress::TolerantConversion)) return true;
  return false;
}

bool ConnectionAdmission::admit(const QHostAddress& peer) {
  if (total_ >= limits_.maxConnections) return false;
  if (!trusted(peer)) {
    int& count = perAddress_[key(peer)];
    if (count >= limits_.maxConnectionsPerAddress) return false;
    ++count;
  }
  ++total_;
  return true;
}

void ConnectionAdmission::release(const QHostAddress& peer) {
  if (total_ > 0) --total_;
  if (trusted(peer)) return;
  const auto found = perAddress_.find(key(peer));
  if (found == perAddress_.end()) return;
  // A count that reaches zero is erased, so the map holds only addresses that have connections
  // open.
  if (--found->second <= 0) perAddress_.erase(found);
}

}  // namespace pralix::desk
