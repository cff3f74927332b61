#pragma once
// GET /livez and /readyz, for a load balancer and a monitor, without a
// session: /livez is 200 while the process serves; /readyz is 200 when the
// database answers and the desk is not stopping, else 503 with the reason.
// Thread-safe: they are answered on the HTTP library's thread, so a busy
// event loop or writer does not hold them up.

#include "http/http_exchange.h"
#include "ops/readiness_prober.h"

namespace pralix::desk {

inline constexpr char kLivePath[] = "/livez";
inline constexpr char kReadyPath[] = "/readyz";

class HealthEndpoint : public HttpRequestHandler {
 public:
  explicit HealthEndpoint(ReadinessProber& readiness) : readiness_(readiness) {}

  void handle(const HttpRequest& request, AnswerFunction answer) override;

 private:
  ReadinessProber& readiness_;
};

}  // namespace pralix::desk
