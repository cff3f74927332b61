#pragma once
// The SMTP password of an e-mail channel, kept in a file of its own that
// only its owner may read: the database holds the file's path, never the
// password, and the desk reads it when it sends.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace pralix::desk {

// What the file is, as the system says.
struct PasswordFileFacts {
  bool exists = false;
  bool isFile = false;
  QFileDevice::Permissions permissions;
};

// Empty when the file will do: it exists, is a file, and its group and
// others may neither read nor write it.
QString PasswordFileProblem(const QString& path, const PasswordFileFacts& facts);

struct PasswordRead {
  QByteArray password;  // its first line, without the line end
  QString problem;      // empty when read
};

// Looks at the file and reads it; one clear line when it will not do.
PasswordRead ReadPasswordFile(const QString& path);

}  // namespace pralix::desk
