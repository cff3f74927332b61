#include "cli/health_wiring.h"

#include <memory>

#include "store/database_probe.h"

namespace pralix::desk {

HealthWiring::HealthWiring(const DatabaseUrl& url, std::function<qint64()> nowMs)
    : prober_(
          [url]() -> ReadinessProber::Probe {
            auto probe = std::make_shared<DatabaseProbe>(url);
            return [probe](QString* why) { return probe->answers(why); };
          },
          std::move(nowMs), kReadyAnswerWithinMs),
      endpoint_(prober_) {}

void HealthWiring::addTo(DeskRouter& router, MhdServerAdapter& server) {
  for (const char* path : {kLivePath, kReadyPath}) {
    router.addOpenHandler(QLatin1String(path), endpoint_);
    server.handleOnLibraryThread(QLatin1String(path));
  }
}

}  // namespace pralix::desk
