#include "store/login_counts_migration.h"

namespace pralix::desk {

// The counts of heard sign-in attempts (auth/login_throttle.h): one row per
// account at a client address, one per address across accounts, and the one
// row every desk locks before it changes them.  The failures the desk
// counted after the check before go: the new counts start from zero.  The
// secrets: the key the login form's tokens are signed with, made by the
// first desk that needs it.
Migration LoginCountsAndSharedSecrets() {
  return {5, "login attempt counts and shared secrets", {
      QStringLiteral(
          "CREATE TABLE login_counts_by_account ("
          " account TEXT {bytewise} NOT NULL,"
          " client_address TEXT NOT NULL,"
          " attempts INTEGER NOT NULL,"
          " last_attempt_at {int64} NOT NULL,"
          " PRIMARY KEY (account, client_address))"),
      QStringLiteral("CREATE INDEX login_counts_by_account_by_time ON login_counts_by_account (last_attempt_at)"),
      QStringLiteral(
          "CREATE TABLE login_counts_by_address ("
          " client_address TEXT PRIMARY KEY,"
          " attempts INTEGER NOT NULL,"
          " last_attempt_at {int64} NOT NULL)"),
      QStringLiteral("CREATE INDEX login_counts_by_address_by_time ON login_counts_by_address (last_attempt_at)"),
      QStringLiteral("CREATE TABLE login_counts_turn (id INTEGER PRIMARY KEY)"),
      QStringLiteral("INSERT INTO login_counts_turn (id) VALUES (1)"),
      QStringLiteral("DROP TABLE login_failures"),
      QStringLiteral(
          "CREATE TABLE desk_secrets ("
          " name TEXT PRIMARY KEY,"
          " secret TEXT NOT NULL,"
          " created_at {int64} NOT NULL)"),
  }};
}

}  // namespace pralix::desk
