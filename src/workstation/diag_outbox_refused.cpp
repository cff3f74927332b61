/*
 * Moves outbox record files that the service refused into the refused subfolder, moves them back
 * on request, and keeps that subfolder under a bound. Both kinds of move go through MoveFile,
 * which renames only when the target name is free, so an existing file is never replaced. Every
 * failure is logged and leaves the file where it was. names() lists only files with record names,
 * in sorted order. putBack and DropBeyondBound both walk that list, so the oldest records are
 * handled first, and setAside prunes only after a move has succeeded.
 */
#include "workstation/diag_outbox_refused.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "workstation/diag_outbox_record.h"

namespace pralix {
namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Renames from into to, never over a file already there.  Empty on success,
// otherwise the reason.
QString MoveFile(const QString& from, const QString& to) {
  // Checking first gives the log a readable reason, instead of the bare error a rename onto an
  // existing name would report.
  if (QFile::exists(to)) return QStringLiteral("a file of that name is already there");
  QFile file(from);
  return file.rename(to) ? QString() : file.errorString();
}

}  // namespace

// Only these four statuses count as refusing the record itself; 2xx, 5xx and any transport-failure
// code all return false.
bool IsRefusalOfTheRecord(int status) { return status == 400 || status == 413 || status == 415 || status == 422; }

RefusedRecords::RefusedRecords(QString outboxFolder, LogLine log, int maxRecords)
    : outboxFolder_(std::move(outboxFolder)),
      folder_(outboxFolder_.isEmpty() ? QString() : QDir(outboxFolder_).filePath(QStringLiteral("refused"))),
      log_(std::move(log)),
      maxRecords_(maxRecords) {}

QStringList RefusedRecords::names() const {
  QStringList records;
  if (folder_.isEmpty()) return records;  // QDir would take the working directory
  // Hidden and system files are listed as well, so a record is not missed for its attributes; the
  // name filter below decides what counts.
  for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (IsOutboxRecordFileName(name)) records << name;
  std::sort(records.begin(), records.end());  // by code point: the names' own order
  return records;
}

bool RefusedRecords::setAside(const QString& fileName, int status) {
  QString reason;
  if (folder_.isEmpty()) {
    reason = QStringLiteral("the outbox has no folder");
  } else if (!QDir().mkpath(folder_)) {
    reason = QStringLiteral("the folder cannot be made");
  } else {
    reason = MoveFile(QDir(outboxFolder_).filePath(fileName), QDir(folder_).filePath(fileName));
  }
  if (!reason.isEmpty()) {
    log_(QStringLiteral("DiagData record %1 refused by the service (HTTP %2) could not be set aside in %3 (%4); "
                        "it stays in the outbox")
             .arg(fileName)
             .arg(status)
             .arg(Native(folder_), reason));
    return false;
  }
  log_(QStringLiteral("DiagData record %1 refused by the service (HTTP %2), set aside in %3")
           .arg(fileName)
           .arg(status)
           .arg(Native(folder_)));
  // Pruning runs after the move, so the new record counts toward the bound. With maxRecords 1000
  // and 1000 already there, the 1001st causes exactly one drop: the first name in sorted order.
  DropBeyondBound();
  return true;
}

int RefusedRecords::putBack() {
  int moved = 0;
  for (const QString& name : names()) {
    // The rename fails when the outbox already has a file of that name, and the record then stays
    // set aside.
    const QString reason = MoveFile(QDir(folder_).filePath(name), QDir(outboxFolder_).filePath(name));
    if (reason.isEmpty()) {
      ++moved;
    } else {
      log_(QStringLiteral("DiagData record %1 could not be put back from %2 into the outbox (%3); it stays set aside")
               .arg(name, Native(folder_), reason));
    }
  }
  return moved;
}

void RefusedRecords::DropBeyondBound() {
  const QStringList records = names();
  qsizetype count = records.size();
  for (const QString& oldest : records) {
    // count starts at the full list size and falls only on real removals. With 1002 records and a
    // bound of 1000, the loop stops after two drops.
    if (count <= maxRecords_) break;
    QFile file(QDir(folder_).filePath(oldest));
    // A removal that failed on a file that has vanished anyway still counts as gone. A file that
    // is still there is skipped uncounted, and the next oldest is tried instead.
    if (!file.remove() && file.exists()) continue;
    --count;
    log_(QStringLiteral("DiagData outbox: dropped refused record %1, beyond %2 set aside in %3")
             .arg(oldest)
             .arg(maxRecords_)
             .arg(Native(folder_)));
  }
}

}  // namespace pralix
