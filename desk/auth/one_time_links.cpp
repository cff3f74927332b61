/*
 * Makes one-time link tokens and the records stored for them, screens a token's shape, and tells a
 * stored link's state.
 */
#include "auth/one_time_links.h"

#include "auth/secret_text.h"

namespace pralix::desk {

IssuedLink IssueOneTimeLink(RandomSource& random, qint64 nowMs) {
  IssuedLink link;
  link.token = NewSecret(random);
  link.stored = {Sha256Hex(link.token), nowMs, nowMs + kOneTimeLinkLifetimeMs};
  return link;
}

bool IsOneTimeLinkToken(const QByteArray& text) {
  // 43 is the unpadded base64url length of 32 bytes: 32 × 8 / 6 is 42.67, rounded up.
  if (text.size() != 43) return false;
  for (const char c : text)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

LinkState StateOf(const OneTimeLinkEntry& link, qint64 nowMs) {
  // Used takes precedence over expired, and at expiresMs itself the link already counts as
  // expired.
  if (link.usedMs) return LinkState::Used;
  if (nowMs >= link.expiresMs) return LinkState::Expired;
  return LinkState::Usable;
}

QByteArray UnusablePasswordHash(PasswordHasher& hasher, RandomSource& random) { return hasher.hash(NewSecret(random)); }

}  // namespace pralix::desk
