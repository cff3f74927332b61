/*
 * Starts one of two Python receiver scripts as a child process, learns its port from the first
 * line the script prints, and lets a test read what arrived and set secrets per path. Both scripts
 * get two paths in the object's own temporary folder: received.jsonl, which received() reads back
 * as one JSON object per line, and secrets.json, which setSecret rewrites whole. When anything in
 * the constructor fails, port_ stays 0 and error_ holds the reason, so port() and error() tell the
 * test.
 */
#include "support/alert_receivers.h"

#include <QFile>
#include <QJsonDocument>

namespace pralix::desk::test {
namespace {

// Webhook picks webhook_receiver.py; the other kind picks smtp_receiver.py.
QString Script(AlertReceiver::Kind kind) {
  // The build names the folder: __FILE__ may be relative to the build's.
  const QString folder = QStringLiteral(PRALIX_DESK_TEST_SUPPORT_DIR);
  return folder + (kind == AlertReceiver::Kind::Webhook ? QStringLiteral("/webhook_receiver.py")
                                                        : QStringLiteral("/smtp_receiver.py"));
}

}  // namespace

AlertReceiver::AlertReceiver(Kind kind) {
  // Debian's Python: the one that has python3-aiosmtpd.
  process_.setProgram(QStringLiteral("/usr/bin/python3"));
  process_.setArguments({Script(kind), folder_.filePath(QStringLiteral("received.jsonl")),
                         folder_.filePath(QStringLiteral("secrets.json"))});
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.start();
  // Up to 30 seconds to start; on failure the reason comes from QProcess and port_ stays 0.
  if (!process_.waitForStarted(30000)) {
    error_ = process_.errorString();
    return;
  }
  QByteArray line;
  while (!line.contains('\n') && process_.waitForReadyRead(30000)) line += process_.readAllStandardOutput();
  if (!line.startsWith("listening ")) {
    error_ = QString::fromUtf8(line + process_.readAllStandardError());
    return;
  }
  // "listening " is ten characters, so mid(10) is the rest; e.g. "listening 8025\n" gives 8025,
  // and text that is not a number gives 0.
  port_ = quint16(line.mid(10).trimmed().toUInt());
}

AlertReceiver::~AlertReceiver() {
  // Closes the script's standard input first and gives it 5 seconds to end, then kills it and
  // waits another 5.
  process_.closeWriteChannel();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

QString AlertReceiver::url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }

void AlertReceiver::setSecret(const QString& path, const QString& secret) {
  // secrets_ keeps every path's secret set so far, so each write carries the whole map and not
  // just this path.
  secrets_.insert(path, secret);
  const QString target = folder_.filePath(QStringLiteral("secrets.json"));
  // The map goes to a side file first, which then takes the place of secrets.json; a side file
  // that cannot be opened leaves the old file as it was.
  QFile file(target + QStringLiteral(".new"));
  if (file.open(QIODevice::WriteOnly)) {
    file.write(QJsonDocument(secrets_).toJson());
    file.close();
    QFile::remove(target);
    QFile::rename(file.fileName(), target);
  }
}

QList<QJsonObject> AlertReceiver::received() const {
  QFile file(folder_.filePath(QStringLiteral("received.jsonl")));
  QList<QJsonObject> records;
  // No file yet, as before anything has arrived, gives an empty list.
  if (!file.open(QIODevice::ReadOnly)) return records;
  // Each non-empty line is one object; a line that does not parse as a JSON object adds an empty
  // object, so the count still matches the lines.
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.isEmpty()) records += QJsonDocument::fromJson(line).object();
  return records;
}

}  // namespace pralix::desk::test
