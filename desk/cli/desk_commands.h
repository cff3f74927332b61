#pragma once
// The rows of the command table, each file with its own commands, and the
// table they make together.  A new command is a row in its file's list (or
// a new file and one line here and in desk_command_table.cpp).

#include "cli/command_row.h"

namespace pralix::desk {

// serve: runs until SIGTERM or SIGINT, then stops taking connections,
// answers the requests it has and exits 0.  The first line on standard
// output is "listening on http://HOST:PORT" once connections are taken.
CommandTable ServeCommands();
// printers, records: the fleet and one printer's records.
CommandTable QueryCommands();
// user, token: the people who sign in and the API's tokens.
CommandTable AccountCommands();
// dealer: the dealers, their printers and the rules for new printers.
CommandTable DealerCommands();
// channel, rule: where alerts go and which findings go there.
CommandTable AlertCommands();
// audit: the audit log, oldest first (audit_command.h).
CommandTable AuditCommands();
// firmware: the versions known to be faulty (flag, unflag, list).
CommandTable FirmwareCommands();
// sweep: the findings time brings (not-seen, runs-out-soon), once, now.
CommandTable SweepCommands();
// migrate: the schema brought up to date, line by line.
CommandTable MigrateCommands();

// Every command in the order of the overview, with --version and help.
CommandTable DeskCommandTable(const QString& version);

}  // namespace pralix::desk
