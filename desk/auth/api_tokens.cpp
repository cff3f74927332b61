/*
 * Makes and checks the API's bearer tokens: NewApiToken puts the prefix before a fresh secret,
 * BearerToken takes the token out of the Authorization header, and ApiTokens::check finds the
 * stored entry by the hash of what was sent and notes its use.
 */
#include "auth/api_tokens.h"

#include "auth/cookies.h"
#include "auth/secret_text.h"
#include "auth/session_policy.h"

namespace pralix::desk {

QByteArray NewApiToken(RandomSource& random) { return kApiTokenPrefix + NewSecret(random); }

std::optional<QByteArray> BearerToken(const HttpRequest& request) {
  const std::optional<QByteArray> authorization = HeaderValue(request, "Authorization");
  if (!authorization) return std::nullopt;
  const qsizetype space = authorization->indexOf(' ');
  // Another scheme, or a header with no space, gives an empty token rather than none, so a caller
  // can tell a missing header from one that names no bearer token.
  if (space < 0 || authorization->left(space).compare("Bearer", Qt::CaseInsensitive) != 0) return QByteArray();
  return authorization->mid(space + 1).trimmed();
}

ApiTokens::ApiTokens(AccountStore& store, Clock now) : store_(store), now_(std::move(now)) {}

std::optional<TokenEntry> ApiTokens::check(const QByteArray& token) {
  if (!token.startsWith(kApiTokenPrefix)) return std::nullopt;
  // Looked up by hash: the comparison's time tells nothing of the token.
  const std::optional<TokenEntry> entry = store_.tokenByHash(Sha256Hex(token));
  if (!entry) return std::nullopt;
  const qint64 now = now_();
  // The use is written only when none is stored or kTokenTouchEveryMs has passed since the last
  // one, so a busy token does not write on each request.
  if (!entry->lastUsedMs || now >= *entry->lastUsedMs + kTokenTouchEveryMs) store_.touchToken(entry->name, now);
  return entry;
}

}  // namespace pralix::desk
