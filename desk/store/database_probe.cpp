#include "store/database_probe.h"

#include <QFileInfo>

#include "store/desk_store.h"

namespace pralix::desk {

DatabaseProbe::DatabaseProbe(DatabaseUrl url) : url_(std::move(url)), dialect_(DialectFor(url_.kind)) {}

DatabaseProbe::~DatabaseProbe() = default;

bool DatabaseProbe::answers(QString* why) {
  if (url_.kind == DatabaseUrl::Kind::Sqlite && !QFileInfo::exists(url_.path)) {
    connection_.reset();
    *why = QStringLiteral("the database file %1 is gone").arg(url_.path);
    return false;
  }
  try {
    if (!connection_) connection_ = std::make_unique<SqlConnection>(url_, *dialect_);
    QSqlQuery query(connection_->database());
    Prepare(query, QStringLiteral("SELECT 1 FROM printers LIMIT 1"));
    Execute(query);
    return true;
  } catch (const StoreFailure& failure) {
    connection_.reset();
    *why = failure.message();
    return false;
  }
}

}  // namespace pralix::desk
