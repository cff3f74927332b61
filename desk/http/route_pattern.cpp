#include "http/route_pattern.h"

#include <QRegularExpression>
#include <vector>

namespace pralix::desk {

namespace {

struct PrefixPattern {
  QRegularExpression match;
  QString pattern;
};

// The paths with a part the client names, most specific first.  A serial
// may hold "/" (a damaged reply), so only the known tails are looked for.
const std::vector<PrefixPattern>& PrefixPatterns() {
  static const std::vector<PrefixPattern> patterns = {
      {QRegularExpression(QStringLiteral("^/printers/.*/records/[0-9]+/raw$")),
       QStringLiteral("/printers/{ibfm}/records/{id}/raw")},
      {QRegularExpression(QStringLiteral("^/printers/")), QStringLiteral("/printers/{ibfm}")},
      {QRegularExpression(QStringLiteral("^/api/printers/.+/records$")),
       QStringLiteral("/api/printers/{ibfm}/records")},
      {QRegularExpression(QStringLiteral("^/api/printers/")), QStringLiteral("/api/printers/{ibfm}")},
      {QRegularExpression(QStringLiteral("^/api/printers$")), QStringLiteral("/api/printers")},
      {QRegularExpression(QStringLiteral("^/welcome/")), QStringLiteral("/welcome/{link}")},
  };
  return patterns;
}

}  // namespace

QString RoutePattern(const QString& path, const QStringList& exactPaths) {
  if (exactPaths.contains(path)) return path;
  for (const PrefixPattern& prefix : PrefixPatterns())
    if (prefix.match.match(path).hasMatch()) return prefix.pattern;
  return QStringLiteral("unmatched");
}

}  // namespace pralix::desk
