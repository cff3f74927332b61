/*
 * Checks a password file's kind and permissions, then reads its first line. PasswordFileProblem
 * judges from facts passed in, so the rule can be tested without touching the disk.
 * ReadPasswordFile gathers those facts with QFileInfo and reads the file only when they pass.
 */
#include "alerts/password_file.h"

#include <QFile>
#include <QFileInfo>

namespace pralix::desk {

QString PasswordFileProblem(const QString& path, const PasswordFileFacts& facts) {
  if (!facts.exists) return QStringLiteral("the password file %1 is missing").arg(path);
  if (!facts.isFile) return QStringLiteral("the password file %1 is not a file").arg(path);
  // Any read or write bit for group or others fails the file. Execute bits and the owner's bits
  // are not checked, so mode 700 passes and 640 does not.
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther;
  if (facts.permissions & others)
    return QStringLiteral("the password file %1 may be read or written by others than its owner (chmod 600 it)").arg(path);
  return QString();
}

PasswordRead ReadPasswordFile(const QString& path) {
  const QFileInfo info(path);
  // Permissions are only asked of a file that exists. Otherwise they stay empty, and the missing
  // file is reported first.
  PasswordFileFacts facts{info.exists(), info.isFile(), info.exists() ? info.permissions() : QFileDevice::Permissions()};
  PasswordRead read;
  read.problem = PasswordFileProblem(path, facts);
  if (!read.problem.isEmpty()) return read;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    read.problem = QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString());
    return read;
  }
  QByteArray bytes = file.readAll();
  // Only the first line counts: "secret\r\nmore" gives "secret". Other whitespace stays part of
  // the password.
  const qsizetype end = bytes.indexOf('\n');
  if (end >= 0) bytes.truncate(end);
  if (bytes.endsWith('\r')) bytes.chop(1);
  // An empty first line is reported as a problem, and password is then set to the empty bytes.
  if (bytes.isEmpty()) read.problem = QStringLiteral("the password file %1 is empty").arg(path);
  read.password = bytes;
  return read;
}

}  // namespace pralix::desk
