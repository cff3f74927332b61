#pragma once
// "audit" (its row: AuditCommands() in desk_commands.h): the audit log at
// the server's command line, oldest first, read a thousand entries at a
// time so that a long log never sits in memory.
//   pralix-desk audit [--json] [--since YYYY-MM-DD] [--database URL]
// Lines "AT  ACTOR  DEALER  ACTION  ADDRESS  DETAIL" (a hidden character,
// a line break too, shown as its code, so one entry is one line), or with
// --json an array of objects {"at": RFC 3339, "actor", "dealer" (null for
// the maker's own), "action", "address", "detail"}.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace pralix::desk {

// "2026-12-09" as the start of that day in UTC, in milliseconds; nothing
// for anything else.
std::optional<qint64> ParseSinceDay(const QString& text);

}  // namespace pralix::desk
