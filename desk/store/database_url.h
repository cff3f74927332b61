#pragma once
// Where the desk keeps its data, as given on the command line or in
// PRALIX_DESK_DATABASE: "sqlite:PATH" or
// "postgresql://USER[:PASSWORD]@HOST[:PORT]/DB[?host=/socket/dir]".

#include <QString>
#include <optional>

namespace pralix::desk {

struct DatabaseUrl {
  enum class Kind { Sqlite, Postgresql };
  Kind kind = Kind::Sqlite;
  QString path;  // SQLite file
  QString host;  // PostgreSQL host name, address or socket folder
  int port = 5432;
  QString user;
  QString password;
  QString database;

  // For messages: the URL without its password.
  QString display() const;
};

// Nothing, with the reason in error, when text is neither form.
std::optional<DatabaseUrl> ParseDatabaseUrl(const QString& text, QString* error);

}  // namespace pralix::desk
