#pragma once
// One-time links: how a person sets their own password, so that nobody
// types a password for someone else.  The link is /welcome/ and 32 random
// bytes in base64url, shown once to whoever made it; the desk keeps only
// its SHA-256.  It works for 24 hours and once.

#include <QByteArray>

#include "auth/password_hasher.h"
#include "auth/random_source.h"
#include "store/people_store.h"

namespace pralix::desk {

inline constexpr char kWelcomePrefix[] = "/welcome/";
inline constexpr qint64 kOneTimeLinkLifetimeMs = 24LL * 60 * 60 * 1000;

struct IssuedLink {
  QByteArray token;  // for the link; never stored
  NewLink stored;
};
IssuedLink IssueOneTimeLink(RandomSource& random, qint64 nowMs);

// True when text has the shape of a link's token (43 base64url
// characters), so that anything else is answered without a look in the
// database.
bool IsOneTimeLinkToken(const QByteArray& text);

enum class LinkState { Usable, Used, Expired };
// Used once used; expired from its expiry on; else usable.
LinkState StateOf(const OneTimeLinkEntry& link, qint64 nowMs);

// A password hash no password matches: the hash of a secret thrown away.
// It is a real hash, so signing in as a person who has not yet set their
// password takes the same time and answers the same as a wrong password.
// Throws std::runtime_error as the hasher does.
QByteArray UnusablePasswordHash(PasswordHasher& hasher, RandomSource& random);

}  // namespace pralix::desk
