#pragma once
// The pattern of the route a path reached, as the access log and the
// metrics name it: "/printers/{ibfm}", never the IBFM, a token or anything
// a client chose.  A path the desk does not serve is "unmatched".

#include <QString>
#include <QStringList>

namespace pralix::desk {

// exactPaths: the paths the desk answers as they are ("/", "/login", ...).
QString RoutePattern(const QString& path, const QStringList& exactPaths);

}  // namespace pralix::desk
