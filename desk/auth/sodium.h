#pragma once
// The desk's one contact with libsodium: its random bytes, its Argon2id and
// its HMAC-SHA-256.

#include <QByteArray>

#include "auth/password_hasher.h"
#include "auth/random_source.h"

namespace pralix::desk {

// Call once at start, before any thread uses libsodium; false when the
// library cannot start (no random source).
bool StartSodium();

// HMAC-SHA-256 of message under key (any length), 32 bytes.
QByteArray HmacSha256(const QByteArray& key, const QByteArray& message);

class SodiumRandom : public RandomSource {
 public:
  QByteArray bytes(int count) override;
};

class SodiumPasswordHasher : public PasswordHasher {
 public:
  QByteArray hash(const QByteArray& password) override;
  bool verify(const QByteArray& hash, const QByteArray& password) override;
};

}  // namespace pralix::desk
