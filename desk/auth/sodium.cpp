/*
 * Wraps the libsodium calls the desk uses: library start, HMAC-SHA-256 through the streaming
 * init/update/final calls, random bytes, and password strings at the interactive limits. Each
 * function makes one library call or a short sequence of them. Failure shows as false, except
 * hashing, which throws runtime_error.
 */
#include "auth/sodium.h"

#include <sodium.h>

#include <stdexcept>

namespace pralix::desk {

bool StartSodium() { return sodium_init() >= 0; }

QByteArray HmacSha256(const QByteArray& key, const QByteArray& message) {
  crypto_auth_hmacsha256_state state;
  // Left uninitialised because final writes all crypto_auth_hmacsha256_BYTES of it.
  QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.constData()),
                                quint64(message.size()));
  crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(mac.data()));
  return mac;
}

QByteArray SodiumRandom::bytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  // randombytes_buf fills every one of the count bytes.
  randombytes_buf(bytes.data(), size_t(count));
  return bytes;
}

QByteArray SodiumPasswordHasher::hash(const QByteArray& password) {
  // crypto_pwhash_str writes a NUL-terminated text into this buffer, and QByteArray(text) reads it
  // up to that NUL.
  char text[crypto_pwhash_STRBYTES];
  // A nonzero result is reported as lack of memory, the interactive memory limit being what the
  // call must allocate.
  if (crypto_pwhash_str(text, password.constData(), quint64(password.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("not enough memory to hash the password");
  return QByteArray(text);
}

bool SodiumPasswordHasher::verify(const QByteArray& hash, const QByteArray& password) {
  // The stored text must end inside the buffer libsodium reads.
  if (hash.size() >= crypto_pwhash_STRBYTES) return false;
  // Zero means the password matches; a malformed or non-matching hash gives false.
  return crypto_pwhash_str_verify(hash.constData(), password.constData(), quint64(password.size())) == 0;
}

}  // namespace pralix::desk
