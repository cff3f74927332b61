// pralix-desk: the support desk that receives the tool's DiagData records
// and keeps them, and lists the fleet they describe.

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTextStream>
#include <cstdio>

#include "auth/sodium.h"
#include "cli/desk_command_line.h"
#include "cli/desk_commands.h"

using namespace pralix::desk;

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  // The same table parses the arguments and writes the usage text for both errors and help.
  const CommandTable table = DeskCommandTable(QStringLiteral(PRALIX_VERSION));
  const ParsedCommandLine parsed = ParseDeskCommandLine(table, QCoreApplication::arguments().mid(1));
  // A parse error goes to stderr with the usage for the words read and exits 2; help prints to
  // stdout and exits 0.
  if (!parsed.error.isEmpty()) {
    err << "pralix-desk: " << parsed.error << Qt::endl << UsageText(table, parsed.usageWords);
    return 2;
  }
  if (parsed.help) {
    out << UsageText(table, parsed.usageWords);
    return 0;
  }
  // Sodium is started before any command runs; if it fails, no command runs and the exit code is
  // 1.
  if (!StartSodium()) {
    err << "pralix-desk: libsodium cannot start (no source of random bytes)" << Qt::endl;
    return 1;
  }
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The matched row's run gets the arguments, environment, console and table, and its result is
  // the exit code.
  return parsed.row->run(CommandCall{*parsed.row, parsed.arguments, environment, Console{out, err}, table});
}
