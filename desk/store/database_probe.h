#pragma once
// A trivial question to the desk's database, on a connection of its own:
// what /readyz asks.  The connection is opened at the first question and
// again after one failed.  An SQLite file must still be where it was: the
// probe never makes a new one.  Use it on one thread only.

#include <QString>
#include <memory>

#include "store/database_url.h"
#include "store/sql_connection.h"
#include "store/sql_dialect.h"

namespace pralix::desk {

class DatabaseProbe {
 public:
  explicit DatabaseProbe(DatabaseUrl url);
  ~DatabaseProbe();

  // True when the database answered; else false with the reason.
  bool answers(QString* why);

 private:
  DatabaseUrl url_;
  std::unique_ptr<SqlDialect> dialect_;
  std::unique_ptr<SqlConnection> connection_;
};

}  // namespace pralix::desk
