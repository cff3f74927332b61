#pragma once
// The desk's schema as an ordered, append-only list of migrations: a new
// table or index is a new entry at the end with the next version; an entry
// that has shipped is never edited.  Statements use the dialect's
// {placeholders}, so both databases get the same schema.

#include <QStringList>
#include <functional>
#include <vector>

#include "store/sql_connection.h"

namespace pralix::desk {

struct Migration {
  int version;
  const char* name;
  QStringList statements;
  // Runs after the statements, in the same transaction, for a change that
  // needs the desk's own rules (a value only the C++ code computes).
  std::function<void(const SqlConnection&)> rewrite = nullptr;
};

std::vector<Migration> DeskMigrations();

// The version the last migration leaves.
int LatestSchemaVersion();

}  // namespace pralix::desk
