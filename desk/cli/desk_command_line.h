#pragma once
// The desk's command line read against the command table.  Parsing has no
// side effects; main() runs the row it finds.

#include <QString>
#include <QStringList>

#include "cli/command_row.h"

namespace pralix::desk {

struct ParsedCommandLine {
  const CommandRow* row = nullptr;  // the command to run; null on an error or for help
  CommandArguments arguments;
  QString error;       // a usage error (exit 2)
  bool help = false;   // --help: usageWords' usage on standard output (exit 0)
  QString usageWords;  // whose usage goes with the error or the help; empty: the overview
};

// args without the program name.
ParsedCommandLine ParseDeskCommandLine(const CommandTable& table, const QStringList& args);

// The usage of a command ("records"), of a group of them ("user", "dealer
// rule") or, for empty or unknown words, the overview of all commands.
QString UsageText(const CommandTable& table, const QString& words);

}  // namespace pralix::desk
