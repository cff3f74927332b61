#pragma once
// What "pralix-desk firmware flag" accepts: a version is compared with a
// record's whole fw text, and it and the reason end up in an audit entry
// and on one line of a listing.  Empty: fine; else one line that says why not.

#include <QString>

namespace pralix::desk {

// Not empty, at most 200 characters, no line break nor any other
// character that changes how text looks without being seen.
QString FirmwareVersionProblem(const QString& version);
// The same, up to 500 characters.
QString FlagReasonProblem(const QString& reason);

}  // namespace pralix::desk
