/*
 * Chooses between --database and the environment and parses the URL. For Opening::Existing it also
 * refuses an SQLite path that is not on disk. The caller returns status whenever the result is
 * empty.
 */
#include "cli/command_database.h"

#include <QFileInfo>

#include "cli/database_choice.h"

namespace pralix::desk {

std::optional<DatabaseUrl> CommandDatabase(const CommandCall& call, Opening opening, int& status) {
  QString error;
  std::optional<DatabaseUrl> url =
      ParseDatabaseUrl(ChooseDatabaseUrl(call.arguments.value(QStringLiteral("--database")), call.environment), &error);
  if (!url) {
    call.console.err << "pralix-desk: " << error << Qt::endl << call.usage();
    status = 2;
    return std::nullopt;
  }
  // MayCreate and non-SQLite URLs skip the file test, so a command that may create the file goes
  // on to open it.
  if (opening == Opening::Existing && url->kind == DatabaseUrl::Kind::Sqlite && !QFileInfo::exists(url->path)) {
    status = Refuse(call.console, QStringLiteral("no database at ") + url->path);
    return std::nullopt;
  }
  return url;
}

int Refuse(Console console, const QString& message) {
  console.err << "pralix-desk: " << message << Qt::endl;
  return 1;
}

}  // namespace pralix::desk
