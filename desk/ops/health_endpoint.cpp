/*
 * Answers the health paths. Methods other than GET and HEAD get 405 with an Allow header, and the
 * live path gets 200 at once. Any other path gets the prober's verdict.
 */
#include "ops/health_endpoint.h"

namespace pralix::desk {

namespace {

HttpAnswer Text(int status, const QString& text) { return {status, text.toUtf8() + '\n', {}}; }

}  // namespace

void HealthEndpoint::handle(const HttpRequest& request, AnswerFunction answer) {
  if (request.method != "GET" && request.method != "HEAD") {
    HttpAnswer refused = Text(405, QStringLiteral("method not allowed"));
    refused.headers.emplaceBack("Allow", "GET, HEAD");
    return answer(refused);
  }
  if (request.path == QLatin1String(kLivePath)) return answer(Text(200, QStringLiteral("live")));
  // The answer is moved into the callback, which the prober calls from one of its threads, or at
  // once when stopping; a 503 carries the reason.
  readiness_.ask([answer = std::move(answer)](bool ready, const QString& why) {
    answer(ready ? Text(200, QStringLiteral("ready")) : Text(503, QStringLiteral("not ready: ") + why));
  });
}

}  // namespace pralix::desk
