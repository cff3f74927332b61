#pragma once
// The dealers and their rules as the command line shows them: JSON for
// programs, one line each for people.
// Dealers: [{"code":…,"name":…,"printers":N,"users":N}, …]
// Rules:   [{"id":N,"dealer":…,"ibfm_prefix":…} or {"id":N,"dealer":…,"pib":…}, …]

#include <QByteArray>
#include <QString>
#include <vector>

#include "dealers/dealer_store.h"

namespace pralix::desk {

QByteArray DealersJson(const std::vector<DealerSummary>& dealers);
QByteArray RulesJson(const std::vector<DealerRule>& rules);

// "CODE  printers N  users N  NAME", the name last (it may hold spaces),
// hidden characters as their code.
QString DealersTable(const std::vector<DealerSummary>& dealers);
// "ID  DEALER  ibfm-prefix PREFIX" or "ID  DEALER  pib PIB".
QString RulesTable(const std::vector<DealerRule>& rules);

}  // namespace pralix::desk
