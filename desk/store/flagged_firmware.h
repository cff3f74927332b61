#pragma once
// The firmware versions the desk knows to be faulty (table
// flagged_firmware).  A version is matched against a record's whole fw
// text.  Flagging opens faulty-firmware for every printer whose latest
// record runs it, unflagging resolves those, each with its events and an
// audit entry in the same transaction.

#include <QString>
#include <optional>
#include <vector>

#include "store/audit_log.h"
#include "store/sql_connection.h"
#include "store/sql_dialect.h"

namespace pralix::desk {

namespace audit {
inline constexpr char kFirmwareFlagged[] = "firmware-flagged";      // detail: version, reason, printers
inline constexpr char kFirmwareUnflagged[] = "firmware-unflagged";  // detail: version, printers
}  // namespace audit

struct FlaggedFirmware {
  QString version;
  QString reason;
  qint64 flaggedAtMs = 0;
  qint64 printers = 0;  // printers whose latest record runs it
};

// Each a transaction of its own; all throw StoreFailure, with nothing
// written.  The note is completed with the printers' count.
class FlaggedFirmwareStore {
 public:
  // The connection must outlive the store and stay on its thread.
  FlaggedFirmwareStore(const SqlConnection& connection, const SqlDialect& dialect)
      : connection_(connection), dialect_(dialect) {}

  // The printers it opened the finding for; none when the version is
  // flagged already (nothing changes).
  std::optional<qint64> flag(const QString& version, const QString& reason, qint64 nowMs, AuditEntry note);
  // The printers it resolved the finding for; none when the version is not
  // flagged.
  std::optional<qint64> unflag(const QString& version, qint64 nowMs, AuditEntry note);
  // Every flagged version, in byte order.
  std::vector<FlaggedFirmware> list();

 private:
  template <typename Work>
  auto inTransaction(Work work);

  const SqlConnection& connection_;
  const SqlDialect& dialect_;
};

}  // namespace pralix::desk
