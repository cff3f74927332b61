#pragma once
// /livez and /readyz on the desk's router, answered from the HTTP library's
// thread; /readyz asks the database on a connection of its own and says
// "not ready" from the moment the desk is told to stop.

#include <functional>

#include "http/desk_router.h"
#include "http/mhd_server_adapter.h"
#include "ops/health_endpoint.h"
#include "ops/readiness_prober.h"
#include "store/database_url.h"

namespace pralix::desk {

// How long /readyz waits for the database before it answers 503.
inline constexpr qint64 kReadyAnswerWithinMs = 1000;

class HealthWiring {
 public:
  HealthWiring(const DatabaseUrl& url, std::function<qint64()> nowMs);

  // Before the server listens.
  void addTo(DeskRouter& router, MhdServerAdapter& server);
  void stopping() { prober_.stopping(); }

 private:
  ReadinessProber prober_;
  HealthEndpoint endpoint_;
};

}  // namespace pralix::desk
