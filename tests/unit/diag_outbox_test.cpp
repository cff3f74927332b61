// The outbox's record files, the folder's rules (order, bounds, files that
// are not records) and the sending round, against real files in a temporary
// folder and a scripted HTTP client on a clock that only moves when told.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fake_http_client.h"
#include "workstation/diag_data.h"
#include "workstation/diag_outbox.h"
#include "workstation/diag_outbox_round.h"
#include "workstation/diag_upload.h"

namespace pralix {
namespace {

using namespace std::chrono_literals;

// A clock whose time changes only through advance, so a test can expect a kept record's test time
// to equal clock.now() exactly.
class SteppedClock final : public Clock {
 public:
  QDateTime now() const override { return now_; }
  void advance(std::chrono::milliseconds by) { now_ = now_.addMSecs(by.count()); }

 private:
  // A fixed starting moment with 123 ms. The summary-log test expects "10:15:02", so the
  // millisecond part does not reach the log line.
  QDateTime now_{QDate(2024, 5, 17), QTime(10, 15, 2, 123)};
};

// Answers from a script (then 200), spending time on the clock per request,
// and records each request with the limit it was given.
class ScriptedHttp final : public HttpClient {
 public:
  // One recorded request: what was sent, and the time limit the caller allowed for it.
  struct Post {
    HttpHeaders headers;
    QByteArray body;
    std::chrono::milliseconds limit;
  };
  explicit ScriptedHttp(SteppedClock& clock) : clock_(clock) {}
  std::vector<int> statuses;
  // The clock time each request costs. When it exceeds the request's limit, the request ends as
  // timed out instead.
  std::chrono::milliseconds takes{0};
  // Both what requestBound reports and the limit that plain post passes on.
  std::chrono::milliseconds bound{15000};
  std::vector<Post> posts;

  // Delegates with bound as the limit, so a limitless post is recorded and timed like any other.
  int post(const QUrl& url, const HttpHeaders& headers, const QByteArray& body) override {
    return postWithin(url, headers, body, bound);
  }
  int postWithin(const QUrl&, const HttpHeaders& headers, const QByteArray& body,
                 std::chrono::milliseconds limit) override {
    // Recorded before the outcome is chosen, so timed-out and failing requests also appear in
    // posts.
    posts.push_back({headers, body, limit});
    // Spends at most the limit. With takes 4000 ms and limit 2000 ms, the clock moves 2000 ms and
    // the request reports kTimedOut.
    clock_.advance(std::min(takes, limit));
    // A timed-out request consumes no scripted status. That status stays for the next request.
    if (takes > limit) return kTimedOut;
    // Once the script is used up every answer is 200. That is why the empty-script case sends all
    // three records.
    if (statuses.empty()) return 200;
    // Statuses are taken from the front, one per answered request, in script order.
    const int status = statuses.front();
    statuses.erase(statuses.begin());
    return status;
  }
  std::chrono::milliseconds requestBound() const override { return bound; }

 private:
  SteppedClock& clock_;
};

// Every test record carries the standard DiagData headers, so tests differ only in body and time.
OutboxRecord Record(const QByteArray& body, const QDateTime& time) {
  return {time, DiagDataHeaders(), body};
}

// Each test gets a fresh temporary directory. folder() only names its "outbox" path and nothing
// here creates it, so a test may put a plain file there first.
class OutboxTest : public testing::Test {
 protected:
  QTemporaryDir dir;
  QStringList logged;
  QString folder() const { return dir.filePath(QStringLiteral("outbox")); }
  // Each line the outbox logs is appended to logged, so tests can count lines and check their
  // text.
  DiagOutbox::LogLine log() {
    return [this](const QString& line) { logged << line; };
  }
  // Lists files only, so a refused/ subfolder is left out. Hidden files are included, so a
  // leftover from an unfinished write would still show up.
  QStringList files() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  // Whole minutes on the test day, starting at 09:00. KeepBodies adds seconds to at(0) to give
  // distinct, ordered times.
  QDateTime at(int minute) const { return QDateTime(QDate(2024, 5, 17), QTime(9, minute)); }
};

// --- the record file -------------------------------------------------------

TEST(OutboxRecordFile, KeepsTimeHeadersAndBodyByteForByte) {
  // The body mixes encoded and raw line breaks and a blank line. It must come back byte for byte,
  // not reassembled from lines.
  const QByteArray body = "ibfm=AG123456&h6l=Radnja%0D%0ADIAG%0A\n\nEND-PRALIX-DIAGDATA-RECORD\n";
  // Carries milliseconds, so the round trip must keep the time to the millisecond.
  const OutboxRecord record{QDateTime(QDate(2024, 5, 17), QTime(10, 15, 2, 123)), DiagDataHeaders(), body};
  const auto parsed = ParseOutboxRecord(SerializeOutboxRecord(record));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->body, body);
  EXPECT_EQ(parsed->headers, DiagDataHeaders());
  EXPECT_EQ(parsed->testTime, record.testTime);
}

TEST(OutboxRecordFile, EveryCutShortOrChangedFileIsRefused) {
  const QByteArray whole = SerializeOutboxRecord(Record("ibfm=AG123456&pib=1", QDateTime::currentDateTime()));
  // Every proper prefix is refused, from the empty one up to the file minus its last byte.
  for (qsizetype length = 0; length < whole.size(); ++length)
    EXPECT_FALSE(ParseOutboxRecord(whole.left(length)).has_value()) << length;
  QByteArray changed = whole;
  // One body byte is altered while length and layout stay the same, yet the file must still be
  // refused.
  changed[changed.indexOf("AG123456")] = 'X';
  EXPECT_FALSE(ParseOutboxRecord(changed).has_value());
  // A bare form body, text starting with a UTF-8 byte order mark, and empty data: none of them is
  // a record.
  for (const QByteArray& foreign : {QByteArray("ibfm=AG123456&pib=1"), QByteArray("\xEF\xBB\xBFnotes"), QByteArray()})
    EXPECT_FALSE(ParseOutboxRecord(foreign).has_value());
}

// --- the folder -------------------------------------------------------------

TEST_F(OutboxTest, KeptRecordsComeBackOldestFirstWhateverOrderTheyWereKept) {
  DiagOutbox outbox(folder(), log());
  ASSERT_TRUE(outbox.keep(Record("b", at(20))));
  ASSERT_TRUE(outbox.keep(Record("a", at(10))));
  ASSERT_TRUE(outbox.keep(Record("c", at(30))));
  // Two records in the same millisecond keep the order in which they were kept.
  ASSERT_TRUE(outbox.keep(Record("c2", at(30))));  // the same millisecond: after the first
  QByteArrayList bodies;
  for (const KeptRecord& k : outbox.records()) bodies << k.record.body;
  EXPECT_EQ(bodies, (QByteArrayList{"a", "b", "c", "c2"}));
  EXPECT_EQ(files().size(), 4);  // nothing left over from the writes
  EXPECT_TRUE(logged.isEmpty());
}

TEST_F(OutboxTest, FileThatIsNotARecordIsLeftNamedOnceAndSkipped) {
  DiagOutbox outbox(folder(), log());
  ASSERT_TRUE(outbox.keep(Record("a", at(10))));
  const QString record = files().first();
  // Named like a record file but cut short by five bytes, so it fails to parse.
  QFile cut(QDir(folder()).filePath(QStringLiteral("20240517T000000000Z-0000.diagdata")));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(SerializeOutboxRecord(Record("cut", at(1))).chopped(5));
  cut.close();
  QFile foreign(QDir(folder()).filePath(QStringLiteral("readme.txt")));
  ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
  foreign.write("not ours");
  foreign.close();

  // Counting twice checks that each bad file is reported on the first look only, not again on the
  // second.
  EXPECT_EQ(outbox.count(), 1);
  EXPECT_EQ(outbox.count(), 1);
  ASSERT_EQ(logged.size(), 2);  // once each, not once per look
  EXPECT_TRUE(logged[0].contains(QStringLiteral("20240517T000000000Z-0000.diagdata")));
  EXPECT_TRUE(logged[1].contains(QStringLiteral("readme.txt")));
  // Neither bad file is removed or renamed; both sit beside the one record.
  EXPECT_EQ(files().size(), 3);
  EXPECT_EQ(outbox.records().first().fileName, record);
}

TEST_F(OutboxTest, BeyondTheBoundsTheOldestGoEachWithALogLine) {
  struct Case {
    const char* what;
    int maxRecords;
    qint64 maxBytes;
  };
  // Every body here is one byte, and this is the size of such a file. A bound of 3.5 files admits
  // three records but not a fourth.
  const qint64 fileSize = SerializeOutboxRecord(Record("x", at(0))).size();
  // Each case makes only one bound binding: three records under 1 MiB, or three and a half files'
  // bytes under a thousand records.
  for (const Case& c : {Case{"records", 3, 1 << 20}, Case{"bytes", 1000, 3 * fileSize + fileSize / 2}}) {
    QTemporaryDir own;
    QStringList lines;
    // Each case uses its own temporary folder directly as the outbox, so the cases cannot see each
    // other's files.
    DiagOutbox outbox(own.path(), [&](const QString& line) { lines << line; }, c.maxRecords, c.maxBytes);
    // A foreign file is neither counted nor dropped.
    QFile foreign(QDir(own.path()).filePath(QStringLiteral("big.bin")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // At 4 MiB this file alone exceeds the byte bound. If it were counted, no record would
    // survive.
    foreign.write(QByteArray(4 << 20, 'z'));
    foreign.close();
    // Keeping the fourth and the fifth record each drops the oldest, so two drop lines follow:
    // 09:01 first, then 09:02.
    for (int minute = 1; minute <= 5; ++minute) ASSERT_TRUE(outbox.keep(Record(QByteArray::number(minute), at(minute))));
    QByteArrayList bodies;
    for (const KeptRecord& k : outbox.records()) bodies << k.record.body;
    EXPECT_EQ(bodies, (QByteArrayList{"3", "4", "5"})) << c.what;
    EXPECT_TRUE(QFile::exists(foreign.fileName())) << c.what;
    ASSERT_EQ(lines.filter(QStringLiteral("dropped")).size(), 2) << c.what;
    // A drop line names both the record's file and its test time.
    EXPECT_TRUE(lines.filter(QStringLiteral("dropped"))[0].contains(QStringLiteral("20240517T")));
    EXPECT_TRUE(lines.filter(QStringLiteral("dropped"))[0].contains(QStringLiteral("2024-05-17 09:01:00")));
    EXPECT_TRUE(lines.filter(QStringLiteral("dropped"))[1].contains(QStringLiteral("2024-05-17 09:02:00")));
  }
}

TEST_F(OutboxTest, RecordThatCannotBeWrittenIsToldInTheLog) {
  // A plain file at the outbox path, so the folder cannot be made there.
  QFile blocker(folder());  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  DiagOutbox outbox(folder(), log());
  EXPECT_FALSE(outbox.keep(Record("a", at(1))));
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].contains(QStringLiteral("could not be kept")));

  // An empty folder path must fail to keep, instead of writing relative to the current directory.
  DiagOutbox nowhere(QString(), log());
  EXPECT_FALSE(nowhere.keep(Record("a", at(1))));
  EXPECT_EQ(nowhere.count(), 0);  // and the working directory is not taken for it
}

TEST_F(OutboxTest, LogLinesGoDatedToTheSummaryLog) {
  SteppedClock clock;
  // OutboxLogTo gives a line writer bound to the folder and clock; it is used once here.
  OutboxLogTo(dir.path(), clock)(QStringLiteral("DiagData outbox: dropped record x"));
  QFile file(dir.filePath(QStringLiteral("Pralix_log.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Each line is the clock time to the second, a comma and a space, the text, and CRLF.
  EXPECT_EQ(file.readAll(), "2024-05-17 10:15:02, DiagData outbox: dropped record x\r\n");
}

// --- the round ------------------------------------------------------------------

class OutboxRoundTest : public OutboxTest {
 protected:
  SteppedClock clock;
  // Shared across every case in a loop, so the loops reset posts and statuses themselves.
  ScriptedHttp http{clock};
  const QUrl url{QStringLiteral("http://diag.test/dijagnostika")};

  void KeepBodies(DiagOutbox& outbox, int count) {
    // Bodies r100, r101 and so on, one second apart from 09:00. Oldest-first order then matches
    // index order, and the bodies stay equal in length up to r199.
    for (int i = 0; i < count; ++i) ASSERT_TRUE(outbox.keep(Record("r" + QByteArray::number(100 + i), at(0).addSecs(i))));
  }
  QByteArrayList PostedBodies() const {
    QByteArrayList bodies;
    for (const auto& p : http.posts) bodies << p.body;
    return bodies;
  }
};

TEST_F(OutboxRoundTest, SendsOldestFirstAndRemovesOnlyWhatGot2xx) {
  struct Case {
    std::vector<int> statuses;
    int sent, failed, kept, posts;
  };
  // A 204 counts as success. A 500, 302 or transport failure ends the round after one failed post
  // and leaves the rest unposted.
  for (const Case& c : {Case{{}, 3, 0, 0, 3}, Case{{204, 500}, 1, 1, 2, 2}, Case{{302}, 0, 1, 3, 1},
                        Case{{200, 200, HttpClient::kTransportFailure}, 2, 1, 1, 3}}) {
    QTemporaryDir own;
    DiagOutbox outbox(own.path(), log());
    KeepBodies(outbox, 3);
    http.posts.clear();
    http.statuses = c.statuses;
    const OutboxRound round = SendKeptRecords(outbox, http, url, clock, 20, 15000ms);
    EXPECT_EQ(round.sent, c.sent);
    EXPECT_EQ(round.failed, c.failed);
    EXPECT_EQ(round.kept, c.kept);
    EXPECT_EQ(outbox.count(), c.kept);
    // Posts are always a prefix of the oldest-first order, because the round stops at its first
    // failure.
    EXPECT_EQ(PostedBodies(), (QByteArrayList{"r100", "r101", "r102"}.mid(0, c.posts)));
    for (const auto& p : http.posts) EXPECT_EQ(p.headers, DiagDataHeaders());
  }
}

TEST_F(OutboxRoundTest, RequestsShareTheBudget) {
  DiagOutbox outbox(folder(), log());
  KeepBodies(outbox, 5);
  // Each request takes 4 s of a 10 s budget: the third gets what is left and
  // times out, which ends the round.
  http.takes = 4000ms;
  // Each limit is what remains of the 10000 ms budget: 10000, then 6000, then 2000. The third
  // request needs 4000, so it times out, leaving r102 to r104 kept.
  const OutboxRound round = SendKeptRecords(outbox, http, url, clock, 20, 10000ms);
  EXPECT_EQ(round.sent, 2);
  EXPECT_EQ(round.failed, 1);
  ASSERT_EQ(http.posts.size(), 3u);
  EXPECT_EQ(http.posts[0].limit, 10000ms);
  EXPECT_EQ(http.posts[1].limit, 6000ms);
  EXPECT_EQ(http.posts[2].limit, 2000ms);
  EXPECT_EQ(outbox.count(), 3);
}

MainFields TestedFields() {
  MainFields fields;
  fields.LEIBFM.text = QStringLiteral("AG123456");
  fields.LEPIB.text = QStringLiteral("123456789");
  fields.MemoHeader = QStringList{QStringLiteral("Radnja"), QStringLiteral("Beograd")};
  return fields;
}

TEST_F(OutboxRoundTest, UploadKeepsTheNewRecordWhenItIsNotTaken) {
  DiagOutbox outbox(folder(), log());
  MainFields fields = TestedFields();
  // Set beforehand, so the test shows that a failed upload clears the flag.
  fields.DiagDataSent = true;
  http.statuses = {500};
  // With nothing kept, the first post is the new record. Its 500 leaves it in the outbox.
  UploadDiagDataKeepingFailures(fields, http, url, outbox, clock);
  EXPECT_FALSE(fields.DiagDataSent);
  const QList<KeptRecord> kept = outbox.records();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0].record.body, EncodeDiagDataForm(BuildDiagData(fields)));
  EXPECT_EQ(kept[0].record.body, http.posts[0].body);  // the first try's, byte for byte
  // The clock never moved (takes is 0), so the test time is the moment of the upload.
  EXPECT_EQ(kept[0].record.testTime, clock.now());
  EXPECT_EQ(kept[0].record.headers, http.posts[0].headers);

  // The resend carries the first try's key, test time and version.
  http.statuses = {200};
  EXPECT_EQ(SendKeptRecords(outbox, http, url, clock, 20, 15000ms).sent, 1);
  ASSERT_EQ(http.posts.size(), 2u);
  EXPECT_EQ(http.posts[1].headers, http.posts[0].headers);
  EXPECT_EQ(http.posts[1].body, http.posts[0].body);
}

TEST_F(OutboxRoundTest, AFailedKeptRecordKeepsTheNewOneUntried) {
  DiagOutbox outbox(folder(), log());
  KeepBodies(outbox, 2);
  MainFields fields = TestedFields();
  // r100 gets 200 and r101 times out. That ends the round before the new record is posted, so it
  // is kept untried.
  http.statuses = {200, HttpClient::kTimedOut};
  UploadDiagDataKeepingFailures(fields, http, url, outbox, clock);
  EXPECT_FALSE(fields.DiagDataSent);
  EXPECT_EQ(PostedBodies(), (QByteArrayList{"r100", "r101"}));
  QByteArrayList bodies;
  for (const KeptRecord& k : outbox.records()) bodies << k.record.body;
  // r101 (09:00:01) sorts before the new record, whose test time is the clock's 10:15.
  EXPECT_EQ(bodies, (QByteArrayList{"r101", EncodeDiagDataForm(BuildDiagData(fields))}));
}

TEST_F(OutboxRoundTest, TwentyKeptThenTheNewOneWhoseOutcomeAloneIsTheFlag) {
  DiagOutbox outbox(folder(), log());
  // With 22 kept and a round cap of 20, there are 20 posts of kept records plus the new one, which
  // is 21. r120 and r121 stay.
  KeepBodies(outbox, 22);
  MainFields fields = TestedFields();
  UploadDiagDataKeepingFailures(fields, http, url, outbox, clock);
  EXPECT_TRUE(fields.DiagDataSent);
  EXPECT_EQ(http.posts.size(), 21u);
  EXPECT_EQ(outbox.count(), 2);
}

TEST_F(OutboxRoundTest, AClientThatThrowsLosesNothing) {
  DiagOutbox outbox(folder(), log());
  KeepBodies(outbox, 1);
  test::FakeHttpClient throwing;
  throwing.throws = true;
  MainFields fields = TestedFields();
  // The exception does not escape. The new record joins the one already kept, so the count is 2.
  EXPECT_NO_THROW(UploadDiagDataKeepingFailures(fields, throwing, url, outbox, clock));
  EXPECT_FALSE(fields.DiagDataSent);
  EXPECT_EQ(outbox.count(), 2);
}

// --- records refused for what they hold -----------------------------------------

class RefusedRoundTest : public OutboxRoundTest {
 protected:
  QString refusedFolder() const { return QDir(folder()).filePath(QStringLiteral("refused")); }
  // Reads each file that refused() names. A file that cannot be read or parsed appears as a marker
  // entry, so the comparison fails with a telling value.
  QByteArrayList SetAsideBodies(DiagOutbox& outbox) const {
    QByteArrayList bodies;
    for (const QString& name : outbox.refused().names()) {
      QFile file(QDir(refusedFolder()).filePath(name));
      if (!file.open(QIODevice::ReadOnly)) return {"unreadable " + name.toLatin1()};
      const auto record = ParseOutboxRecord(file.readAll());
      bodies << (record ? record->body : "not a record " + name.toLatin1());
    }
    return bodies;
  }
  static QByteArrayList Bodies(const QList<KeptRecord>& kept) {
    QByteArrayList bodies;
    for (const KeptRecord& k : kept) bodies << k.record.body;
    return bodies;
  }
  void BlockRefusedFolder() {
    // Makes the outbox folder, then a plain file where refused/ would go, so setting aside fails.
    QDir().mkpath(folder());
    QFile blocker(refusedFolder());  // a file where refused/ should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
};

TEST_F(RefusedRoundTest, RefusalsAreSetAsideWhileOtherFailuresEndTheRound) {
  struct Case {
    std::vector<int> statuses;
    int maxRecords;
    int sent, refused, failed;
    QByteArrayList setAside, kept;
    int posts;
  };
  const int kGone = HttpClient::kTimedOut;
  for (const Case& c : {
           // In these cases 400, 413, 415 and 422 are set aside while the round goes on. 404, 503
           // and a timeout end the round, so the 422 after the 404 is never used.
           Case{{422, 200, 400, 200}, 20, 2, 2, 0, {"r100", "r102"}, {}, 4},
           Case{{200, 413, 503}, 20, 1, 1, 1, {"r101"}, {"r102", "r103"}, 3},
           Case{{415, kGone}, 20, 0, 1, 1, {"r100"}, {"r101", "r102", "r103"}, 2},
           Case{{404, 422}, 20, 0, 0, 1, {}, {"r100", "r101", "r102", "r103"}, 1},
           // Refused requests count against the number a round may make.
           Case{{422, 422, 422, 422}, 3, 0, 3, 0, {"r100", "r101", "r102"}, {"r103"}, 3},
       }) {
    // Every case shares folder(), so the previous case's records and refused/ are cleared first.
    QDir(folder()).removeRecursively();
    DiagOutbox outbox(folder(), log());
    KeepBodies(outbox, 4);
    http.posts.clear();
    http.statuses = c.statuses;
    const OutboxRound round = SendKeptRecords(outbox, http, url, clock, c.maxRecords, 15000ms);
    EXPECT_EQ(round.sent, c.sent);
    EXPECT_EQ(round.refused, c.refused);
    EXPECT_EQ(round.failed, c.failed);
    EXPECT_EQ(round.kept, int(c.kept.size()));
    EXPECT_EQ(Bodies(outbox.records()), c.kept);  // the folder's listing leaves refused/ out
    EXPECT_EQ(SetAsideBodies(outbox), c.setAside);
    EXPECT_EQ(PostedBodies(), (QByteArrayList{"r100", "r101", "r102", "r103"}.mid(0, c.posts)));
  }
}

TEST_F(RefusedRoundTest, ANewRecordRefusedGoesStraightToRefused) {
  DiagOutbox outbox(folder(), log());
  MainFields fields = TestedFields();
  http.statuses = {422};
  // The new record's 422 sends it straight to refused/. files() stays empty because subfolders are
  // not listed.
  UploadDiagDataKeepingFailures(fields, http, url, outbox, clock);
  EXPECT_FALSE(fields.DiagDataSent);
  EXPECT_EQ(outbox.count(), 0);
  EXPECT_EQ(SetAsideBodies(outbox), QByteArrayList{http.posts[0].body});
  EXPECT_EQ(files(), QStringList{});  // nothing left over from the write
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].contains(outbox.refused().names().value(0) + QStringLiteral(" refused by the service (HTTP 422)")))
      << logged[0].toStdString();
}

TEST_F(RefusedRoundTest, WhatCannotBeSetAsideStaysKeptAndLogged) {
  BlockRefusedFolder();
  DiagOutbox outbox(folder(), log());
  KeepBodies(outbox, 2);
  MainFields fields = TestedFields();
  // r100 cannot be set aside and stays kept. The round still goes on, so r101 is sent and the new
  // record is posted.
  http.statuses = {400, 200, 415};  // a kept one, the next, the new one
  UploadDiagDataKeepingFailures(fields, http, url, outbox, clock);
  EXPECT_FALSE(fields.DiagDataSent);
  EXPECT_EQ(PostedBodies(), (QByteArrayList{"r100", "r101", EncodeDiagDataForm(BuildDiagData(fields))}));
  EXPECT_EQ(Bodies(outbox.records()), (QByteArrayList{"r100", EncodeDiagDataForm(BuildDiagData(fields))}));
  const QStringList failures = logged.filter(QStringLiteral("could not be set aside"));
  ASSERT_EQ(failures.size(), 2) << logged.join('\n').toStdString();
  EXPECT_TRUE(failures[0].contains(QStringLiteral("(HTTP 400)")));
  EXPECT_TRUE(failures[1].contains(QStringLiteral("(HTTP 415)")));
}

TEST_F(RefusedRoundTest, RefusedHasItsOwnBoundAndLeavesTheOutboxBoundsAlone) {
  // A cap of two in the outbox and two in refused/, each counted separately.
  DiagOutbox outbox(folder(), log(), /*maxRecords=*/2, DiagOutbox::kMaxBytes, /*maxRefused=*/2);
  KeepBodies(outbox, 2);
  http.statuses = {422, 422};
  // r100 and r101 are both set aside, which leaves the outbox empty.
  EXPECT_EQ(SendKeptRecords(outbox, http, url, clock, 20, 15000ms).refused, 2);
  // Two more kept: the two set aside do not push them over the outbox's bound.
  ASSERT_TRUE(outbox.keep(Record("r200", at(20))));
  ASSERT_TRUE(outbox.keep(Record("r201", at(21))));
  EXPECT_EQ(Bodies(outbox.records()), (QByteArrayList{"r200", "r201"}));
  EXPECT_TRUE(logged.filter(QStringLiteral("dropped")).isEmpty());
  const QStringList firstAside = outbox.refused().names();

  // A third set aside drops the oldest there, with a line naming it.
  http.statuses = {413};
  // A round cap of 1 posts only r200. Its 413 would make three set aside, so r100, the oldest
  // there, is dropped.
  EXPECT_EQ(SendKeptRecords(outbox, http, url, clock, 1, 15000ms).refused, 1);
  EXPECT_EQ(SetAsideBodies(outbox), (QByteArrayList{"r101", "r200"}));
  const QStringList dropped = logged.filter(QStringLiteral("dropped refused record"));
  ASSERT_EQ(dropped.size(), 1);
  EXPECT_TRUE(dropped[0].contains(firstAside[0]));
  EXPECT_EQ(Bodies(outbox.records()), QByteArrayList{"r201"});
}

TEST_F(RefusedRoundTest, PutBackRestoresNamesAndOrderAndNeverOverwrites) {
  DiagOutbox outbox(folder(), log());
  KeepBodies(outbox, 3);
  // r100 and r102 are set aside and r101 is sent.
  http.statuses = {422, 200, 400};
  SendKeptRecords(outbox, http, url, clock, 20, 15000ms);
  const QStringList aside = outbox.refused().names();
  ASSERT_EQ(aside.size(), 2);
  // A new record of the same millisecond as one set aside takes a name of its own.
  ASSERT_TRUE(outbox.keep(Record("same ms", at(0))));
  ASSERT_TRUE(outbox.keep(Record("later", at(30))));
  EXPECT_FALSE(files().contains(aside[0]));

  // One set-aside name taken in the outbox meanwhile (by hand): that record stays aside.
  QFile squatter(QDir(folder()).filePath(aside[1]));
  ASSERT_TRUE(squatter.open(QIODevice::WriteOnly));
  squatter.write("someone's own file");
  squatter.close();
  // Only r100 returns, under its own name. The squatter's file is left untouched, and r102 stays
  // aside with one log line.
  EXPECT_EQ(outbox.refused().putBack(), 1);
  EXPECT_EQ(outbox.refused().names(), QStringList{aside[1]});
  ASSERT_EQ(logged.filter(QStringLiteral("could not be put back")).size(), 1);
  // r100 comes before "same ms" although both have the test time 09:00:00.
  EXPECT_EQ(Bodies(outbox.records()), (QByteArrayList{"r100", "same ms", "later"}));
  EXPECT_EQ(outbox.records().first().fileName, aside[0]);
  ASSERT_TRUE(squatter.open(QIODevice::ReadOnly));
  EXPECT_EQ(squatter.readAll(), "someone's own file");
}

}  // namespace
}  // namespace pralix
