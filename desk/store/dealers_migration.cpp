#include "store/dealers_migration.h"

namespace pralix::desk {

// printers.dealer repeats printer_dealers for the printers seen so far, so
// that a dealer's fleet is read through an index of its own (dealer, then
// the column sorted by); printer_dealers also holds printers assigned before
// their first record.  source: 'assigned' (by a person, always wins) or
// 'rule' (taken from a dealer rule when the printer was first seen).
// Accounts made before dealers existed are the maker's: admins.
Migration DealersRolesAndAudit() {
  return {6, "dealers, roles, one-time links, second factor and audit log", {
      QStringLiteral(
          "CREATE TABLE dealers ("
          " code TEXT {bytewise} PRIMARY KEY,"
          " name TEXT NOT NULL,"
          " created_at {int64} NOT NULL)"),
      QStringLiteral(
          "CREATE TABLE printer_dealers ("
          " ibfm TEXT {bytewise} PRIMARY KEY,"
          " dealer TEXT {bytewise} NOT NULL REFERENCES dealers (code),"
          " source TEXT NOT NULL,"
          " assigned_at {int64} NOT NULL)"),
      QStringLiteral("CREATE INDEX printer_dealers_by_dealer ON printer_dealers (dealer)"),
      QStringLiteral(
          "CREATE TABLE dealer_rules ("
          " id {id},"
          " dealer TEXT {bytewise} NOT NULL REFERENCES dealers (code),"
          " ibfm_prefix TEXT {bytewise},"
          " pib TEXT {bytewise},"
          " created_at {int64} NOT NULL)"),
      QStringLiteral("CREATE INDEX dealer_rules_by_dealer ON dealer_rules (dealer)"),
      QStringLiteral("ALTER TABLE printers ADD COLUMN dealer TEXT {bytewise}"),
      QStringLiteral("CREATE INDEX printers_by_dealer ON printers (dealer, last_seen)"),
      QStringLiteral("CREATE INDEX printers_by_dealer_ibfm ON printers (dealer, ibfm)"),
      QStringLiteral("ALTER TABLE users ADD COLUMN role TEXT NOT NULL DEFAULT 'admin'"),
      QStringLiteral("ALTER TABLE users ADD COLUMN dealer TEXT {bytewise} REFERENCES dealers (code)"),
      QStringLiteral("ALTER TABLE users ADD COLUMN disabled INTEGER NOT NULL DEFAULT 0"),
      QStringLiteral("ALTER TABLE users ADD COLUMN totp_secret TEXT"),
      QStringLiteral("ALTER TABLE users ADD COLUMN totp_last_step {int64}"),
      QStringLiteral("CREATE INDEX users_by_dealer ON users (dealer)"),
      QStringLiteral("ALTER TABLE api_tokens ADD COLUMN dealer TEXT {bytewise} REFERENCES dealers (code)"),
      QStringLiteral("CREATE INDEX api_tokens_by_dealer ON api_tokens (dealer)"),
      // Only a SHA-256 of the link's secret is kept, as for sessions.
      QStringLiteral(
          "CREATE TABLE one_time_links ("
          " token_hash TEXT PRIMARY KEY,"
          " user_id {int64} NOT NULL REFERENCES users (id) ON DELETE CASCADE,"
          " created_at {int64} NOT NULL,"
          " expires_at {int64} NOT NULL,"
          " used_at {int64})"),
      QStringLiteral("CREATE INDEX one_time_links_by_user ON one_time_links (user_id)"),
      // Appended to, never changed: no statement of the program updates or
      // deletes a row of it.
      QStringLiteral(
          "CREATE TABLE audit_log ("
          " id {id},"
          " at {int64} NOT NULL,"
          " actor TEXT NOT NULL,"
          " dealer TEXT {bytewise},"
          " action TEXT NOT NULL,"
          " address TEXT NOT NULL,"
          " detail TEXT NOT NULL)"),
      QStringLiteral("CREATE INDEX audit_log_by_time ON audit_log (at, id)"),
      QStringLiteral("CREATE INDEX audit_log_by_dealer ON audit_log (dealer, at, id)"),
  }};
}

}  // namespace pralix::desk
