/*
 * Keeps DiagData records as one file each, named by the record's UTC test time and a four-digit
 * counter, so sorting the names by code point gives oldest first. keep and keepRefused both write
 * through WriteRecord. Afterwards DropBeyondBounds lists records() and removes files from the
 * oldest until both the count and the byte bound hold. records() reads every file whole, skips
 * QSaveFile temporaries and logs each unreadable or foreign file once per object. refused_ shares
 * folder_ and log_, and NewFileName also looks in its folder, so a name is never taken twice.
 */
#include "workstation/diag_outbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "interfaces/outbox_folder.h"
#include "workstation/ansi_text.h"
#include "workstation/diagnostic_log.h"
#include "workstation/log_file_writes.h"

namespace pralix {
namespace {

constexpr char kExtension[] = ".diagdata";

// What QSaveFile writes before the rename: a record name and six characters.
bool IsWriteInProgress(const QString& name) {
  // A record file "<name>-0003.diagdata" splits at the dot before "diagdata", and "<name>-0003"
  // fails the record pattern, so it is never taken for a write in progress; "<record name>.AbC123"
  // passes, with seven characters from the dot.
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot > 0 && IsOutboxRecordFileName(name.left(dot)) && name.size() - dot == 7;
}

QString Shown(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

}  // namespace

// refused_ is built from the members folder_ and log_, which works because it is declared after
// them and so is initialised later; declaring it first would hand it empty values.
DiagOutbox::DiagOutbox(QString folder, LogLine log, int maxRecords, qint64 maxBytes, int maxRefused)
    : folder_(std::move(folder)),
      log_(std::move(log)),
      maxRecords_(maxRecords),
      maxBytes_(maxBytes),
      refused_(folder_, log_, maxRefused) {}

QString DiagOutbox::NewFileName(const OutboxRecord& record) const {
  // The stamp is 19 characters, and names built from it follow the pattern IsOutboxRecordFileName
  // checks.
  const QString stamp = record.testTime.toUTC().toString(QStringLiteral("yyyyMMdd'T'hhmmsszzz'Z'"));
  // After every record kept or set aside for the same millisecond, so that
  // one put back from refused/ finds its name free.
  int next = 0;
  for (const QString& folder : {folder_, refused_.folder()}) {
    const QStringList same = QDir(folder).entryList({stamp + QStringLiteral("-*") + QLatin1String(kExtension)}, QDir::Files);
    // The four digits after the stamp and dash are read as a number: with -0000 and -0002 present,
    // next becomes 3; digits that do not parse count as 0, giving at least 1.
    for (const QString& name : same) next = std::max(next, name.mid(stamp.size() + 1, 4).toInt() + 1);
  }
  return stamp + QStringLiteral("-%1").arg(next, 4, 10, QChar(u'0')) + QLatin1String(kExtension);
}

bool DiagOutbox::keep(const OutboxRecord& record) {
  // Bounds are applied after the write, so the new record counts; one whose test time is older
  // than every kept record is itself the first to go.
  if (WriteRecord(record).isEmpty()) return false;
  DropBeyondBounds();
  return true;
}

bool DiagOutbox::keepRefused(const OutboxRecord& record, int status) {
  const QString name = WriteRecord(record);
  if (name.isEmpty()) return false;
  // Only when setting aside fails has the outbox folder grown, so only then are the bounds
  // enforced.
  if (!refused_.setAside(name, status)) DropBeyondBounds();
  return true;
}

QString DiagOutbox::WriteRecord(const OutboxRecord& record) {
  QString reason;
  if (folder_.isEmpty()) {
    reason = QStringLiteral("the system names no folder for it");
  } else if (!QDir().mkpath(folder_)) {
    reason = QStringLiteral("the folder cannot be made");
  } else {
    const QByteArray content = SerializeOutboxRecord(record);
    // Written beside its final name, flushed to disk and renamed into place:
    // a power cut leaves the whole record or none.
    const QString name = NewFileName(record);
    QSaveFile file(QDir(folder_).filePath(name));
    // Without the fallback, QSaveFile fails rather than write straight into the final file when it
    // cannot make a temporary one.
    file.setDirectWriteFallback(false);
    // An uncommitted QSaveFile discards its temporary file when destroyed, so a short write or
    // failed commit leaves no partial record.
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit()) return name;
    reason = file.errorString();
  }
  log_(QStringLiteral("DiagData outbox: the record of the test at %1 could not be kept in %2 (%3)")
           .arg(Shown(record.testTime), QDir::toNativeSeparators(folder_), reason));
  return QString();
}

QList<KeptRecord> DiagOutbox::records() {
  QList<KeptRecord> kept;
  if (folder_.isEmpty()) return kept;  // QDir would take the working directory
  const QDir dir(folder_);
  // Hidden and system files are listed too, so they are reported like any other foreign file.
  QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  std::sort(names.begin(), names.end());  // by code point: the names' own order
  for (const QString& name : names) {
    if (IsWriteInProgress(name)) continue;
    std::optional<OutboxRecord> record;
    qint64 size = 0;
    if (IsOutboxRecordFileName(name)) {
      QFile file(dir.filePath(name));
      if (file.open(QIODevice::ReadOnly)) {
        const QByteArray content = file.readAll();
        size = content.size();
        record = ParseOutboxRecord(content);
      }
    }
    // Files that cannot be opened, have a foreign name or fail to parse are all logged here, each
    // once per object.
    if (record) {
      kept.append({name, size, *std::move(record)});
    } else if (!reportedForeign_.contains(name)) {
      reportedForeign_.insert(name);
      log_(QStringLiteral("DiagData outbox: %1 is not a whole DiagData record; left in place and skipped")
               .arg(QDir::toNativeSeparators(dir.filePath(name))));
    }
  }
  return kept;
}

bool DiagOutbox::remove(const KeptRecord& kept) {
  QFile file(QDir(folder_).filePath(kept.fileName));
  // A file already gone counts as removed.
  return file.remove() || !file.exists();
}

void DiagOutbox::DropBeyondBounds() {
  const QList<KeptRecord> kept = records();
  qsizetype count = kept.size();
  qint64 bytes = 0;
  for (const KeptRecord& k : kept) bytes += k.size;
  // A file that cannot be removed stays counted, and the loop goes on to the next oldest; with
  // 1002 records and a bound of 1000, two removals succeed before the loop stops.
  for (const KeptRecord& oldest : kept) {
    if (count <= maxRecords_ && bytes <= maxBytes_) break;
    if (!remove(oldest)) continue;
    --count;
    bytes -= oldest.size;
    log_(QStringLiteral("DiagData outbox: dropped record %1 of the test at %2, beyond %3 records or %4 bytes")
             .arg(oldest.fileName, Shown(oldest.record.testTime))
             .arg(maxRecords_)
             .arg(maxBytes_));
  }
}

QString DiagOutboxFolder() {
  const QString fromEnvironment = qEnvironmentVariable("PRALIX_OUTBOX");
  return fromEnvironment.isEmpty() ? SystemOutboxFolder() : fromEnvironment;
}

DiagOutbox::LogLine OutboxLogTo(const QString& logDirectory, const Clock& clock) {
  // The clock is captured by reference and must outlive the returned writer; each line is prefixed
  // with its time and a comma.
  return [logDirectory, &clock](const QString& line) {
    const QString dated = clock.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss, ")) + line;
    AppendLogLine(QDir(logDirectory).filePath(QString::fromLatin1(kSummaryLogName)), EncodeAnsiText(dated));
  };
}

}  // namespace pralix
