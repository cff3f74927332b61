/*
 * Runs the desk binary as a child process: RunDesk runs one command to its end, and DeskServer
 * keeps "serve" running until the test stops it. DeskServer sends standard output to a file in its
 * own temporary folder. port() polls that file for the first line once, parses the port from it
 * and caches the result, so later calls and ok() return at once. terminate(), or the destructor
 * while the server runs, ends it with SIGTERM; kill() ends it with SIGKILL.
 */
#include "support/desk_process.h"

#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <thread>

namespace pralix::desk::test {

DeskRun RunDesk(const QStringList& arguments, const QProcessEnvironment& environment, const QByteArray& input) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(PRALIX_DESK_BIN), arguments);
  // The input is written and the channel closed before the wait, so a command that reads standard
  // input sees its end.
  process.write(input);
  process.closeWriteChannel();
  DeskRun run;
  // Two minutes at most; on timeout the process is killed and the run keeps exitCode -1 with empty
  // output.
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  // A crash also gives -1, so -1 covers both timeout and crash.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

DeskServer::DeskServer(const QString& databaseUrl, const QStringList& extra, const QString& program)
    : outputPath_(outputFolder_.filePath(QStringLiteral("serve.out"))) {
  // A file, not a pipe: the access log writes a line per request, and a
  // pipe nobody reads would fill and stop the desk.
  process_.setStandardOutputFile(outputPath_);
  // Port 0 lets the system pick a free port; the server reports it in its first output line.
  process_.start(program,
                 QStringList{QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                             QStringLiteral("--database"), databaseUrl} +
                     extra);
}

quint16 DeskServer::port() {
  if (started_) return port_;
  started_ = true;
  // Polls every 10 ms for up to 60 seconds, and stops early when the process has exited without
  // writing a whole line.
  for (int waited = 0; waited < 60000; waited += 10) {
    const QByteArray output = standardOutput();
    if (output.contains('\n')) {
      firstLine_ = output.left(output.indexOf('\n')).trimmed();
      break;
    }
    if (process_.state() == QProcess::NotRunning) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)$")).match(QString::fromLatin1(firstLine_));
  if (match.hasMatch()) port_ = quint16(match.captured(1).toUInt());
  return port_;
}

DeskServer::~DeskServer() {
  // A server still running is ended as terminate() does, which can wait up to two minutes.
  if (process_.state() != QProcess::NotRunning) terminate();
}

QByteArray DeskServer::error() {
  // Waits up to 10 seconds for a failing server to end, so its whole standard error can be read.
  process_.waitForFinished(10000);
  return firstLine_ + process_.readAllStandardError();
}

int DeskServer::terminate() {
  sendTerminate();
  return waitForExit();
}

void DeskServer::sendTerminate() { process_.terminate(); }

int DeskServer::waitForExit() {
  if (!process_.waitForFinished(120000)) {
    process_.kill();
    process_.waitForFinished();
    return -1;
  }
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

// True only when this SIGKILL ended the process: an earlier normal exit gives NormalExit, and
// another signal gives a different code.
bool DeskServer::kill() {
  process_.kill();
  process_.waitForFinished(120000);
  // Qt keeps the signal that ended a process as its exit code.
  return process_.exitStatus() == QProcess::CrashExit && process_.exitCode() == SIGKILL;
}

QByteArray DeskServer::standardError() { return process_.readAllStandardError(); }

// Rereads the whole file each time, so the result holds everything written since the start.
QByteArray DeskServer::standardOutput() const {
  QFile file(outputPath_);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace pralix::desk::test
