// The outbox against a real HTTP server on 127.0.0.1 that refuses, hangs,
// answers 500 and then 200: through the real Qt client in this process, and
// through "pralix upload" and "pralix test" as child processes, one of them
// killed in the middle of its round.  A record the server refuses for what it
// holds is set aside in refused/ while the rest go on.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/qt/qt_http_client.h"
#include "sim_process.h"
#include "support/qt_core_application.h"
#include "support/recording_http_server.h"
#include "workstation/diag_data.h"
#include "workstation/diag_outbox.h"
#include "workstation/diag_outbox_round.h"
#include "workstation/diag_upload.h"

namespace pralix {
namespace {

using namespace std::chrono_literals;

// Only the IBFM text and the first header line depend on n, so each test number gives a distinct
// body. The header also holds a non-ASCII letter, so UTF-8 text goes through encoding and upload.
MainFields FieldsOfTest(int n) {
  MainFields fields;
  fields.LEIBFM.text = QStringLiteral("AG12345%1").arg(n);
  fields.LEPIB.text = QStringLiteral("123456789");
  fields.LEFPPort.text = QStringLiteral("COM3/Ser");
  fields.MemoHeader = {QString::fromUtf8("Radnja š %1").arg(n), QStringLiteral("Beograd")};
  return fields;
}

// This is the exact form body a record for test n carries. The tests compare recorded and kept
// bodies against it to tell records apart and to check their order.
QByteArray BodyOfTest(int n) { return EncodeDiagDataForm(BuildDiagData(FieldsOfTest(n))); }

class DiagOutboxHttp : public testing::Test {
 protected:
  void SetUp() override { test::EnsureQtCoreApplication(); }

  // Each test gets a fresh temporary folder that holds the outbox, its refused/ subfolder, the log
  // file, drive C and the runtime folder, and the folder is removed when the fixture ends.
  QTemporaryDir dir;
  QString outboxFolder() const { return dir.filePath(QStringLiteral("outbox")); }
  QString refusedFolder() const { return dir.filePath(QStringLiteral("outbox/refused")); }
  // The outbox's log lines go through OutboxLogTo into the test folder, and the tests expect to
  // find them in Pralix_log.txt, which LogText reads.
  DiagOutbox::LogLine log() { return OutboxLogTo(dir.path(), clock); }

  // Every file in the folder (not its subfolders), by name, with its bytes.
  static QMap<QString, QByteArray> FilesIn(const QString& folder) {
    QMap<QString, QByteArray> files;
    const QDir d(folder);
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden)) {
      QFile file(d.filePath(name));
      // A file that cannot be opened maps to "unreadable", so it still appears under its name and
      // fails a byte comparison instead of going missing.
      files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    }
    return files;
  }
  // A missing log reads as empty, so every contains() check on it is false.
  QByteArray LogText() const {
    QFile file(dir.filePath(QStringLiteral("Pralix_log.txt")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QByteArrayList Bodies(const std::vector<test::RecordedHttpRequest>& requests) {
    QByteArrayList bodies;
    for (const auto& request : requests) bodies << request.body;
    return bodies;
  }

  // A new DiagOutbox is opened on the folder each time, so the result reflects what is on disk now
  // and not the state held by another instance. Bodies come in records() order, which the tests
  // expect to be oldest first.
  QByteArrayList KeptBodies() {
    DiagOutbox outbox(outboxFolder(), log());
    QByteArrayList bodies;
    for (const KeptRecord& k : outbox.records()) bodies << k.record.body;
    return bodies;
  }
  // The helper keeps records for tests 0 to count-1, stamped 100 seconds ago plus n. Each one is
  // older than the next and older than any record made now. A failed ASSERT here only returns from
  // the helper, not from the calling test.
  void KeepTests(int count) {
    DiagOutbox outbox(outboxFolder(), log());
    for (int n = 0; n < count; ++n) {
      const QDateTime testTime = QDateTime::currentDateTime().addSecs(n - 100);
      ASSERT_TRUE(outbox.keep({testTime, DiagDataRecordHeaders(testTime), BodyOfTest(n)}));
    }
  }
  // The child tool is pointed at this test's outbox, the given service URL, and a drive C and
  // runtime folder inside the temporary folder.
  QProcessEnvironment Environment(const QUrl& url) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PRALIX_OUTBOX", outboxFolder());
    env.insert("PRALIX_DIAG_URL", url.toString());
    env.insert("PRALIX_DRIVE_C", dir.filePath("c"));
    env.insert("XDG_RUNTIME_DIR", dir.path());
    return env;
  }
  void StartTool(QProcess& tool, const QUrl& url, const QStringList& args) const {
    tool.setProcessEnvironment(Environment(url));
    tool.setWorkingDirectory(dir.path());
    tool.start(PRALIX_BIN, args);
    // Closing the write channel gives the child end of input at once, so it never waits on stdin.
    tool.closeWriteChannel();
  }
  struct Run {
    // exitCode stays -1 and out and json stay empty when the tool did not finish in time.
    int exitCode = -1;
    QByteArray out;
    QJsonObject json;
  };
  Run RunTool(const QUrl& url, const QStringList& args) const {
    QProcess tool;
    StartTool(tool, url, args);
    Run run;
    // The wait lasts up to 120 seconds. On a timeout the child is killed and the default Run is
    // returned, so every exit-code check fails.
    if (!tool.waitForFinished(120000)) {
      tool.kill();
      tool.waitForFinished();
      return run;
    }
    run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput();
    // json is empty when stdout is not a single JSON object.
    run.json = QJsonDocument::fromJson(run.out).object();
    return run;
  }

  SystemClock clock;
};

TEST_F(DiagOutboxHttp, KeptWhileTheServiceFailsAndSentInOrderOnceItAnswers) {
  // Connections to this port are refused, so the first upload reaches no server at all. The
  // recording server starts out never answering.
  test::RefusingLocalPort refusing;
  test::RecordingHttpServer server(test::RecordingHttpServer::kNeverAnswer);
  // The 500 ms timeout turns the hanging request into a quick failure.
  QtHttpClient http(500ms);
  DiagOutbox outbox(outboxFolder(), log());

  MainFields fields = FieldsOfTest(0);
  UploadDiagDataKeepingFailures(fields, http, refusing.url(), outbox, clock);  // refused
  EXPECT_FALSE(fields.DiagDataSent);
  fields = FieldsOfTest(1);
  UploadDiagDataKeepingFailures(fields, http, server.url(), outbox, clock);  // the kept one hangs
  EXPECT_FALSE(fields.DiagDataSent);
  // The test waits until the hung request for record 0 has reached the server before changing the
  // status, so the 500 applies to the next try.
  ASSERT_TRUE(server.waitForRequests(1));
  server.setStatus(500);
  fields = FieldsOfTest(2);
  UploadDiagDataKeepingFailures(fields, http, server.url(), outbox, clock);
  EXPECT_FALSE(fields.DiagDataSent);
  EXPECT_EQ(KeptBodies(), (QByteArrayList{BodyOfTest(0), BodyOfTest(1), BodyOfTest(2)}));
  ASSERT_EQ(server.requests().size(), 2u);  // the oldest, twice; the new ones untried

  // With 200 the next call first sends the kept records 0, 1 and 2, oldest first, then the new
  // record 3. Requests 3 to 6 follow the two failed tries of record 0.
  server.setStatus(200);
  fields = FieldsOfTest(3);
  UploadDiagDataKeepingFailures(fields, http, server.url(), outbox, clock);
  EXPECT_TRUE(fields.DiagDataSent);
  EXPECT_TRUE(KeptBodies().isEmpty());
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 6u);
  const QByteArrayList expected{BodyOfTest(0), BodyOfTest(0), BodyOfTest(0),
                                BodyOfTest(1), BodyOfTest(2), BodyOfTest(3)};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].body, expected[qsizetype(i)]) << i;
    // Every request, retries included, carries the same three diag headers.
    EXPECT_EQ(requests[i].header("User-Agent"), kDiagDataUserAgent);
    EXPECT_EQ(requests[i].header("Content-Type"), kFormContentType);
    EXPECT_EQ(requests[i].header("Accept"), kDiagDataAccept);
  }
}

// With 500 the tool stops after its first failed request and exits 1 because records remain. The
// second run sends all three, so requests 1 to 3 hold bodies 0 to 2.
TEST_F(DiagOutboxHttp, UploadCommandReportsAndExitsByWhatIsLeft) {
  KeepTests(3);
  test::RecordingHttpServer server(500);
  Run run = RunTool(server.url(), {"upload", "--json"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.json["sent"].toInt(), 0);
  EXPECT_EQ(run.json["kept"].toInt(), 3);
  EXPECT_EQ(run.json["failed"].toInt(), 1);
  EXPECT_EQ(KeptBodies().size(), 3);

  server.setStatus(200);
  run = RunTool(server.url(), {"upload", "--json"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.json["sent"].toInt(), 3);
  EXPECT_EQ(run.json["kept"].toInt(), 0);
  EXPECT_EQ(run.json["failed"].toInt(), 0);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  // Request 0 is the failed try of body 0 from the first run.
  for (int n = 0; n < 3; ++n) EXPECT_EQ(requests[std::size_t(n) + 1].body, BodyOfTest(n));
  EXPECT_TRUE(KeptBodies().isEmpty());
}

TEST_F(DiagOutboxHttp, KillWhileARequestIsUnansweredLosesAndRepeatsNothing) {
  KeepTests(6);
  test::RecordingHttpServer server(200);
  // The server answers two requests with 200 and then leaves the third, record 2, unanswered. The
  // tool is killed while it waits.
  server.queueStatuses({200, 200, test::RecordingHttpServer::kNeverAnswer});
  QProcess tool;
  StartTool(tool, server.url(), {"upload"});
  ASSERT_TRUE(server.waitForRequests(3));
  tool.kill();
  ASSERT_TRUE(tool.waitForFinished(30000));

  EXPECT_EQ(server.answeredBodies(), (std::vector<QByteArray>{BodyOfTest(0), BodyOfTest(1)}));
  // Records 0 and 1, which got answers, are gone. Record 2, whose answer never came, is still kept
  // with everything after it.
  EXPECT_EQ(KeptBodies(), (QByteArrayList{BodyOfTest(2), BodyOfTest(3), BodyOfTest(4), BodyOfTest(5)}));
}

TEST_F(DiagOutboxHttp, KillJustAfterAnAnswerRepeatsAtMostThatRecord) {
  // Each pass kills the tool just after 1, 2, 3 or 4 answers, at a moment when the last answered
  // record may not yet have left the outbox.
  for (std::size_t answers = 1; answers <= 4; ++answers) {
    // Clearing the previous pass's outbox means each pass starts with exactly eight records.
    QDir(outboxFolder()).removeRecursively();
    KeepTests(8);
    test::RecordingHttpServer server(200);
    QProcess tool;
    StartTool(tool, server.url(), {"upload"});
    ASSERT_TRUE(server.waitForAnswers(answers));
    tool.kill();
    ASSERT_TRUE(tool.waitForFinished(30000));

    const std::vector<QByteArray> answered = server.answeredBodies();
    const QByteArrayList kept = KeptBodies();
    // More answers than were awaited may arrive before the kill takes effect.
    ASSERT_GE(answered.size(), answers);
    for (int n = 0; n < 8; ++n) {
      const QByteArray body = BodyOfTest(n);
      const bool wasAnswered = std::find(answered.begin(), answered.end(), body) != answered.end();
      EXPECT_TRUE(wasAnswered || kept.contains(body)) << "lost record " << n;
      // Only the record whose answer came just before the kill may be both.
      if (wasAnswered && kept.contains(body)) {
        EXPECT_EQ(body, answered.back()) << n;
      }
    }
    // The service took them in order, and what is kept is the rest, in order.
    for (std::size_t i = 0; i < answered.size(); ++i) EXPECT_EQ(answered[i], BodyOfTest(int(i)));
    // When anything is kept, the last kept record is record 7, the newest.
    EXPECT_TRUE(kept.isEmpty() || kept.back() == BodyOfTest(7));
  }
}

TEST_F(DiagOutboxHttp, TestCommandKeepsTheRecordAndCountsTheOutbox) {
  // The simulated printer of model 0 gives the tool a port to run its test against.
  test::SimProcess printer({"--model", "0"});
  ASSERT_TRUE(printer.ok()) << printer.error().toStdString();
  // This creates the private drive C that Environment points the tool at.
  QDir().mkpath(dir.filePath("c"));
  test::RefusingLocalPort refusing;
  // The test itself succeeds offline (exit 0), but its record cannot be sent and stays as the one
  // record in the outbox.
  const Run offline = RunTool(refusing.url(), {"test", "--json", "--paper-wait", "0", "--port", printer.slavePath()});
  ASSERT_EQ(offline.exitCode, 0);
  EXPECT_FALSE(offline.json["diag_data_sent"].toBool());
  EXPECT_EQ(offline.json["outbox_count"].toInt(), 1);
  const QByteArrayList kept = KeptBodies();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_TRUE(kept[0].startsWith("ibfm=")) << kept[0].constData();

  test::RecordingHttpServer server(200);
  const Run online = RunTool(server.url(), {"test", "--json", "--paper-wait", "0", "--port", printer.slavePath()});
  ASSERT_EQ(online.exitCode, 0);
  EXPECT_TRUE(online.json["diag_data_sent"].toBool());
  EXPECT_EQ(online.json["outbox_count"].toInt(), 0);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Online, the record kept by the first run goes first, byte for byte.
  EXPECT_EQ(requests[0].body, kept[0]);
  EXPECT_TRUE(requests[1].body.startsWith("ibfm="));  // then the new test's own
}

// Kept records 0, 1, 2 and the new record 3; the server answers 200, then the
// status under test for record 1, then 200.  A refusal of the record itself
// sets it aside and the others go; every other answer ends the round there.
TEST_F(DiagOutboxHttp, OnlyARefusalOfTheRecordItselfSetsItAside) {
  // -1 is no HTTP status. It marks the case where the address stops answering, which is why it can
  // never match the logged status line.
  constexpr int kDeadPort = -1;
  struct Case {
    int status;
    bool setAside;
  };
  // Only 400, 413, 415 and 422 count as refusing the record itself. Every other status, and the
  // dead address, should end the round with record 1 still first in line.
  for (const Case& c : {Case{400, true}, Case{413, true}, Case{415, true}, Case{422, true}, Case{404, false},
                        Case{401, false}, Case{403, false}, Case{408, false}, Case{429, false}, Case{500, false},
                        Case{503, false}, Case{kDeadPort, false}}) {
    SCOPED_TRACE(c.status);
    // Clearing the outbox and the log for each case means the log check sees only this case's
    // lines.
    QDir(outboxFolder()).removeRecursively();
    QFile::remove(dir.filePath(QStringLiteral("Pralix_log.txt")));
    KeepTests(3);
    const QMap<QString, QByteArray> before = FilesIn(outboxFolder());
    // before is ordered by file name, and key 1 is taken as record 1's file. This relies on names
    // sorting in keep order, and value() gives an empty name if fewer than two files exist.
    const QString second = before.keys().value(1);

    test::RecordingHttpServer server(200);
    test::RefusingLocalPort dead;
    QtHttpClient http(10s);
    DiagOutbox outbox(outboxFolder(), log());
    MainFields fields = FieldsOfTest(3);
    if (c.status == kDeadPort) {
      // Record 0 goes; then the address stops answering at all.
      server.queueStatuses({200});
      // In the dead-port case, SendKeptRecords, called with the extra arguments 1 and 10s, is
      // expected to send one record, record 0. The upload then goes to an address that refuses
      // connections.
      ASSERT_EQ(SendKeptRecords(outbox, http, server.url(), clock, 1, 10s).sent, 1);
      UploadDiagDataKeepingFailures(fields, http, dead.url(), outbox, clock);
    } else {
      // Record 0 gets 200 and record 1 gets the status under test. Anything after that falls back
      // to the server's 200.
      server.queueStatuses({200, c.status});
      UploadDiagDataKeepingFailures(fields, http, server.url(), outbox, clock);
    }

    QMap<QString, QByteArray> expectedAside;
    if (c.setAside) expectedAside[second] = before[second];  // byte for byte, under its own name
    EXPECT_EQ(FilesIn(refusedFolder()), expectedAside);
    const QByteArray line = "DiagData record " + second.toLatin1() + " refused by the service (HTTP " +
                            QByteArray::number(c.status) + "), set aside in";
    EXPECT_EQ(LogText().contains(line), c.setAside) << LogText().constData();
    // After a refusal of record 1 the round goes on to records 2 and 3, so the new test's data
    // counts as sent. In every other case record 3 is kept behind 1 and 2.
    EXPECT_EQ(fields.DiagDataSent, c.setAside);
    if (c.setAside) {
      EXPECT_EQ(Bodies(server.requests()), (QByteArrayList{BodyOfTest(0), BodyOfTest(1), BodyOfTest(2), BodyOfTest(3)}));
      EXPECT_TRUE(KeptBodies().isEmpty());
    } else {
      // In the dead-port case the server saw only record 0. Otherwise it also saw record 1 before
      // the round ended.
      const QByteArrayList reached = c.status == kDeadPort ? QByteArrayList{BodyOfTest(0)}
                                                           : QByteArrayList{BodyOfTest(0), BodyOfTest(1)};
      EXPECT_EQ(Bodies(server.requests()), reached);
      EXPECT_EQ(KeptBodies(), (QByteArrayList{BodyOfTest(1), BodyOfTest(2), BodyOfTest(3)}));
    }
  }
}

TEST_F(DiagOutboxHttp, ANewRecordRefusedIsSetAsideAndNeverLost) {
  // Every request is answered 422, so the new record is refused on its only try.
  test::RecordingHttpServer server(422);
  QtHttpClient http(10s);
  DiagOutbox outbox(outboxFolder(), log());
  MainFields fields = FieldsOfTest(0);
  UploadDiagDataKeepingFailures(fields, http, server.url(), outbox, clock);
  EXPECT_FALSE(fields.DiagDataSent);
  // The refused record is not left in the outbox proper; it is in refused/ alone.
  EXPECT_TRUE(FilesIn(outboxFolder()).isEmpty());
  const QMap<QString, QByteArray> aside = FilesIn(refusedFolder());
  ASSERT_EQ(aside.size(), 1);
  const auto record = ParseOutboxRecord(aside.first());
  ASSERT_TRUE(record.has_value());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(record->body, server.requests()[0].body);
  // Each header stored in the set-aside file equals the header that went out with the refused
  // request.
  for (const auto& [name, value] : record->headers) EXPECT_EQ(server.requests()[0].header(name), value) << name.constData();
  EXPECT_TRUE(LogText().contains(aside.firstKey().toLatin1() + " refused by the service (HTTP 422)"));
}

TEST_F(DiagOutboxHttp, UploadCommandSetsAsideAndPutsBackOnRequest) {
  KeepTests(4);
  const QMap<QString, QByteArray> before = FilesIn(outboxFolder());
  test::RecordingHttpServer server(200);
  // Records 0 and 2 are refused (422, 413) and records 1 and 3 are sent. The outbox proper ends
  // empty, which gives exit 0.
  server.queueStatuses({422, 200, 413, 200});
  Run run = RunTool(server.url(), {"upload", "--json"});
  EXPECT_EQ(run.exitCode, 0) << run.out.constData();  // nothing is left in line
  EXPECT_EQ(run.json["sent"].toInt(), 2);
  EXPECT_EQ(run.json["kept"].toInt(), 0);
  EXPECT_EQ(run.json["failed"].toInt(), 0);
  EXPECT_EQ(run.json["refused"].toInt(), 2);
  EXPECT_EQ(run.json["refused_kept"].toInt(), 2);
  EXPECT_EQ(run.json["put_back"].toInt(), 0);
  EXPECT_EQ(run.json["refused_folder"].toString(), refusedFolder());
  const QStringList names = before.keys();
  EXPECT_EQ(FilesIn(refusedFolder()), (QMap<QString, QByteArray>{{names[0], before[names[0]]}, {names[2], before[names[2]]}}));
  EXPECT_EQ(Bodies(server.requests()), (QByteArrayList{BodyOfTest(0), BodyOfTest(1), BodyOfTest(2), BodyOfTest(3)}));

  // Without --refused the set-aside records wait; the text says so.
  run = RunTool(server.url(), {"upload"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.contains("sent 0, kept 0, failed 0")) << run.out.constData();
  EXPECT_TRUE(run.out.contains("refused 0, set aside 2")) << run.out.constData();
  // No request went out, because nothing was in line.
  EXPECT_EQ(server.requests().size(), 4u);

  // --refused puts them back under their own names; the service now takes
  // them, oldest first, and they are gone.
  run = RunTool(server.url(), {"upload", "--refused", "--json"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.json["put_back"].toInt(), 2);
  EXPECT_EQ(run.json["sent"].toInt(), 2);
  EXPECT_EQ(run.json["refused"].toInt(), 0);
  EXPECT_EQ(run.json["refused_kept"].toInt(), 0);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[4].body, BodyOfTest(0));
  EXPECT_EQ(requests[5].body, BodyOfTest(2));
  // The put-back record 0 is sent with the same non-empty Idempotency-Key as its first, refused
  // try.
  EXPECT_FALSE(requests[4].header("Idempotency-Key").isEmpty());
  EXPECT_EQ(requests[4].header("Idempotency-Key"), requests[0].header("Idempotency-Key"));
  EXPECT_TRUE(FilesIn(refusedFolder()).isEmpty());
  EXPECT_TRUE(FilesIn(outboxFolder()).isEmpty());

  // Put back and refused again: aside once more, under the same name.
  KeepTests(1);
  const QString name = FilesIn(outboxFolder()).firstKey();
  server.setStatus(400);
  run = RunTool(server.url(), {"upload", "--refused", "--json"});
  EXPECT_EQ(run.json["refused"].toInt(), 1);
  EXPECT_EQ(run.json["refused_kept"].toInt(), 1);
  run = RunTool(server.url(), {"upload", "--refused", "--json"});
  EXPECT_EQ(run.json["put_back"].toInt(), 1);
  EXPECT_EQ(run.json["refused"].toInt(), 1);
  // After the second refusal only the record's original file name is in refused/.
  EXPECT_EQ(FilesIn(refusedFolder()).keys(), QStringList{name});
}

}  // namespace
}  // namespace pralix
