#pragma once
// The outbox's refused/ subfolder: records the service refused for what they
// hold (400, 413, 415, 422) are set aside there, out of the line, so that they
// stop standing before every later record.  Setting aside and putting back
// are renames within the outbox's own folder tree, so a record is always whole
// in one place or the other; a rename that fails leaves the file where it was.
// The folder holds at most a number of records; beyond that the oldest go,
// each with one line in the diagnostic log.  Files that are not records are
// neither counted nor moved.

#include <QString>
#include <QStringList>
#include <functional>

namespace pralix {

// An answer that refuses the record itself (malformed, too large, of the wrong
// type, a key that came before with another body): sending the same bytes
// again would be refused again.  Every other failure says nothing against the
// record.
bool IsRefusalOfTheRecord(int status);

class RefusedRecords {
 public:
  using LogLine = std::function<void(const QString& line)>;

  static constexpr int kMaxRecords = 1000;

  RefusedRecords(QString outboxFolder, LogLine log, int maxRecords = kMaxRecords);

  // <outbox>/refused, or empty when the outbox has no folder.
  const QString& folder() const { return folder_; }

  // The record files set aside, oldest first.
  QStringList names() const;
  int count() const { return int(names().size()); }

  // Moves the outbox's file of that name into refused/ under the same name,
  // with a log line naming the status, then drops the oldest beyond the
  // bound.  False, with a log line, when the file stays in the outbox.
  bool setAside(const QString& fileName, int status);

  // Moves every record back into the outbox under its own name, so that it
  // takes its old place in the line; returns how many went.  One that cannot
  // be moved stays here, with a log line.
  int putBack();

 private:
  void DropBeyondBound();

  QString outboxFolder_;
  QString folder_;
  LogLine log_;
  int maxRecords_;
};

}  // namespace pralix
