#pragma once
// The database a command works on (--database, else the environment's),
// or the exit status when there is none to work on: 2 for a URL that does
// not parse (with the command's usage), 1 for an SQLite file that is not
// there when the command only reads or changes what is in it.

#include <optional>

#include "cli/command_row.h"
#include "store/database_url.h"

namespace pralix::desk {

enum class Opening { Existing, MayCreate };

std::optional<DatabaseUrl> CommandDatabase(const CommandCall& call, Opening opening, int& status);

// "pralix-desk: message" on standard error; returns 1.
int Refuse(Console console, const QString& message);

}  // namespace pralix::desk
