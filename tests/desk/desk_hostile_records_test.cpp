// Records an attacker (or a damaged till) posts to the real pralix-desk over
// loopback, on SQLite and PostgreSQL: a forged future test time, hidden
// characters in the identifiers and elsewhere, values made to become
// spreadsheet formulas, and serials that were not read or came damaged.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include "records/hidden_characters.h"
#include "records/utc_time.h"
#include "support/desk_process.h"
#include "support/desk_session.h"
#include "support/fresh_database.h"
#include "support/raw_http.h"
#include "support/sample_records.h"

namespace pralix::desk::test {
namespace {

constexpr char kForgedTime[] = "2099-12-31T23:59:59Z";

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class HostileRecordsTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT(database_);
    desk_ = std::make_unique<DeskServer>(database_.url());
    ASSERT_TRUE(desk_->ok()) << desk_->error().constData();
    session_ = SignIn(desk_->port(), database_.url());
    ASSERT_FALSE(session_.isEmpty());
  }
  void TearDown() override {
    if (desk_) EXPECT_EQ(desk_->terminate(), 0);
  }

  HttpReply Post(const DiagValues& values, const Headers& extra = {}) {
    return Exchange(desk_->port(), DiagDataPost(BodyOf(values), extra));
  }
  HttpReply Get(const QByteArray& path) { return Exchange(desk_->port(), BuildRequest("GET", path, SessionCookie(session_), "")); }
  QString Page(const QByteArray& path) {
    const HttpReply reply = Get(path);
    EXPECT_EQ(reply.status, 200) << path.constData();
    return QString::fromUtf8(reply.body);
  }
  QJsonObject Api(const QByteArray& path) {
    const HttpReply reply = Get(path);
    EXPECT_EQ(reply.status, 200) << path.constData() << ": " << reply.body.constData();
    return QJsonDocument::fromJson(reply.body).object();
  }

  FreshDatabase database_{GetParam()};
  std::unique_ptr<DeskServer> desk_;
  QByteArray session_;
};

DiagValues Values(const QString& ibfm, const QString& pib, int freeZ) {
  DiagValues values = SampleValues(ibfm);
  values[kPib] = pib;
  values[kBpdi] = QString::number(freeZ);
  return values;
}

// The record ids in the order the printer's page lists them.
QStringList RecordOrder(const QString& page) {
  QStringList ids;
  for (const auto& match : QRegularExpression(QStringLiteral("<tr id=\"record-(\\d+)\"")).globalMatch(page)) ids += match.captured(1);
  return ids;
}

TEST_P(HostileRecordsTest, AForgedFutureTestTimeHoldsNoRowAndTheNextGenuineRecordTakesItBack) {
  ASSERT_EQ(Post(Values(QStringLiteral("AG1"), QStringLiteral("123456789"), 500)).status, 200);
  ASSERT_EQ(Post(Values(QStringLiteral("AG1"), QStringLiteral("666666666"), 3), {{"Pralix-Tested-At", kForgedTime}}).status, 200);
  const qint64 afterForged = QDateTime::currentMSecsSinceEpoch();
  while (QDateTime::currentMSecsSinceEpoch() <= afterForged) QThread::yieldCurrentThread();  // "now" is past its arrival

  // Kept, with its time as sent; but it counts at its arrival.
  const std::vector<DiagRecord> kept = database_.open()->recordsOf(QStringLiteral("AG1"));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].testedAtMs, ParseRfc3339(kForgedTime));
  QJsonObject printer = Api("/api/printers/AG1");
  EXPECT_EQ(printer.value("pib").toString(), QStringLiteral("666666666"));  // the newest arrival, for now
  EXPECT_LE(ParseRfc3339(printer.value("last_seen").toString().toLatin1()).value_or(0), afterForged);
  // Not seen for 0 days: anything before now, which the forged one would never have been.
  EXPECT_TRUE(Page("/?not_seen_days=0").contains(QStringLiteral("id=\"count-not_seen\" data-count=\"1\"")));

  // The next genuine test, its time a moment before it is sent.
  ASSERT_EQ(Post(Values(QStringLiteral("AG1"), QStringLiteral("123456789"), 499),
                 {{"Pralix-Tested-At", FormatRfc3339(QDateTime::currentMSecsSinceEpoch()).toLatin1()}})
                .status,
            200);
  printer = Api("/api/printers/AG1");
  EXPECT_EQ(printer.value("pib").toString(), QStringLiteral("123456789"));
  EXPECT_EQ(printer.value("bpdi").toString(), QStringLiteral("499"));
  EXPECT_EQ(printer.value("records").toInt(), 3);
  const QString fleet = Page("/");
  EXPECT_TRUE(fleet.contains(QStringLiteral("id=\"count-free_z_low\" data-count=\"0\""))) << "the forged 3 free Z is gone";
  const QByteArray csv = Get("/printers.csv").body;
  EXPECT_TRUE(csv.contains("\r\n\"AG1\";\"123456789\";")) << csv.constData();
  EXPECT_FALSE(csv.contains("666666666"));
  // Newest first by the time each counts at: the forged one sits at its arrival.
  const QString page = Page("/printers/AG1");
  EXPECT_EQ(RecordOrder(page), (QStringList{"3", "2", "1"}));
  EXPECT_TRUE(page.contains(QStringLiteral("<td class=\"col-tested red\"><span class=\"mark\">!</span> 2099-12-31 23:59</td>")));
}

// Every character the rule names, in the serial and in the PIB, each its own
// request: 400 naming it, and nothing stored.
TEST_P(HostileRecordsTest, EveryHiddenCharacterInTheSerialOrPibIsRefusedAndNothingStored) {
  const char16_t hidden[] = {0x0001, 0x0009, 0x000A, 0x000D, 0x001F, 0x007F, 0x0080, 0x009F, 0x200B, 0x200C, 0x200D,
                             0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069,
                             0xFEFF};
  for (const char16_t code : hidden) {
    const QString spoofed = QStringLiteral("123") + QChar(code) + QStringLiteral("987");
    for (const DiagField field : {kIbfm, kPib}) {
      DiagValues values = SampleValues(QStringLiteral("AG123789"));
      values[field] = spoofed;
      const HttpReply reply = Post(values);
      EXPECT_EQ(reply.status, 400) << std::hex << int(code) << " in " << kDiagDataFieldNames[field];
      EXPECT_TRUE(reply.body.contains(CodeOf(QChar(code)).toLatin1())) << reply.body.constData();
    }
  }
  EXPECT_EQ(database_.open()->recordCount(), 0);
  EXPECT_TRUE(Page("/").contains(QStringLiteral("id=\"count-printers\" data-count=\"0\"")));
}

// In any other field the characters are kept, and every reader shows them:
// the pages as their code, the CSV the same, the JSON as its escape.
TEST_P(HostileRecordsTest, HiddenCharactersElsewhereAreKeptAndShownAsTheirCode) {
  DiagValues values = SampleValues(QStringLiteral("AG2"));
  values[kFw] = QStringLiteral("1.22") + QChar(0x202E) + QStringLiteral("RS");
  values[kCp] = QChar(0x200B) + QStringLiteral("COM3") + QChar(0x7F);
  values[kH6l] = QStringLiteral("PRODAVNICA") + QChar(0x2067) + QStringLiteral("\r\nB\r\nC\r\nD\r\nE\r\nF\r\nDIAG\n");
  ASSERT_EQ(Post(values).status, 200);
  EXPECT_EQ(database_.open()->recordsOf(QStringLiteral("AG2")).at(0).values, values);  // stored as sent

  for (const QByteArray& path : {QByteArray("/"), QByteArray("/printers/AG2")}) {
    const QString page = Page(path);
    EXPECT_TRUE(page.contains(U("1.22⟨U+202E⟩RS"))) << path.constData();
    EXPECT_TRUE(page.contains(U("⟨U+200B⟩COM3⟨U+007F⟩"))) << path.constData();
    for (const QChar c : page) ASSERT_FALSE(IsHiddenCharacter(c) && c != u'\n') << path.constData() << ": " << int(c.unicode());
  }
  EXPECT_TRUE(Page("/printers/AG2").contains(U("<li>PRODAVNICA⟨U+2067⟩</li>")));

  const QByteArray csv = Get("/printers.csv").body;
  EXPECT_TRUE(csv.contains(U("\"1.22⟨U+202E⟩RS\"").toUtf8())) << csv.constData();
  EXPECT_TRUE(csv.contains(U(";\"PRODAVNICA⟨U+2067⟩\r\nB\r\n").toUtf8())) << csv.constData();

  const HttpReply json = Get("/api/printers/AG2");
  EXPECT_TRUE(json.body.contains("1.22\\u202eRS")) << json.body.constData();
  EXPECT_FALSE(json.body.contains("\xE2\x80\xAE"));  // U+202E itself, in UTF-8
  EXPECT_EQ(QJsonDocument::fromJson(json.body).object().value("fw").toString(), values[kFw]);

  // The command line, in a terminal: the table shows the codes, the JSON
  // the escapes.
  const DeskRun table = RunDesk({QStringLiteral("printers"), QStringLiteral("--database"), database_.url()});
  EXPECT_TRUE(QString::fromUtf8(table.out).contains(U("1.22⟨U+202E⟩RS"))) << table.out.constData();
  const DeskRun listed = RunDesk({QStringLiteral("printers"), QStringLiteral("--json"), QStringLiteral("--database"), database_.url()});
  EXPECT_TRUE(listed.out.contains("1.22\\u202eRS")) << listed.out.constData();
  for (const QByteArray& out : {table.out, listed.out}) EXPECT_FALSE(out.contains("\xE2\x80\xAE"));
}

TEST_P(HostileRecordsTest, TheCsvDisarmsEveryCellAFormulaCouldStartIn) {
  DiagValues values = SampleValues(QStringLiteral("AG3"));
  values[kPib] = QStringLiteral(" =1+1");
  values[kFw] = U("＝1+2");
  values[kJx] = QStringLiteral("x,=3+4");
  values[kTg] = QStringLiteral("@SUM(1)");
  values[kCp] = QStringLiteral("\t-2");
  values[kDiff] = QStringLiteral("+00:45");
  values[kH6l] = QStringLiteral("y\r\n=5+6\r\n+7\r\nD\r\nE\r\nF\r\nDIAG\n");
  ASSERT_EQ(Post(values).status, 200);
  const QByteArray csv = Get("/printers.csv").body;
  const qsizetype at = csv.indexOf("\r\n\"AG3\";");
  ASSERT_GE(at, 0) << csv.constData();
  const QString row = QString::fromUtf8(csv.mid(at + 2));
  EXPECT_TRUE(row.startsWith(U("\"AG3\";\" '=1+1\";\"'＝1+2\";\"x,'=3+4\";\"900\";\"150\";\"'@SUM(1)\";\"'+00:45\";"
                               "\"⟨U+0009⟩-2\";")))
      << row.toStdString();
  // The header, the forecast's two days and the dealer's code (none of them here).
  EXPECT_TRUE(row.contains(QStringLiteral(";\"y\r\n'=5+6\r\n'+7\r\nD\r\nE\r\nF\r\nDIAG\n\";;;\"\"\r\n"))) << row.toStdString();
}

// An empty serial (the printer gave none) and one with "/" or "%" (a
// damaged reply) are stored, listed, and their pages, raw records and API
// objects answer.
TEST_P(HostileRecordsTest, RecordsWithoutOrWithABrokenSerialAreListedAndReachable) {
  const struct {
    QString ibfm;
    QByteArray segment;  // as the pages' links carry it
  } serials[] = {{QString(), ""}, {QStringLiteral("AG/1"), "AG%2F1"}, {QStringLiteral("AG%41"), "AG%2541"},
                 {QStringLiteral("A/records/1/raw"), "A%2Frecords%2F1%2Fraw"}};
  for (const auto& serial : serials) ASSERT_EQ(Post(SampleValues(serial.ibfm)).status, 200) << serial.segment.constData();

  const QString fleet = Page("/");
  EXPECT_TRUE(fleet.contains(U("<a href=\"/printers/\"><span class=\"serial-not-read\">Serijski broj nije pročitan / "
                               "<span lang=\"en\">Serial not read</span></span></a>")))
      << fleet.toStdString();
  for (const auto& serial : serials) {
    const QByteArray path = "/printers/" + serial.segment;
    EXPECT_TRUE(fleet.contains(QStringLiteral("href=\"%1\"").arg(QString::fromLatin1(path)))) << path.constData();
    const QString page = Page(path);
    EXPECT_TRUE(page.contains(QStringLiteral("data-total=\"1\""))) << path.constData();
    const QRegularExpressionMatch raw = QRegularExpression(QStringLiteral("<a class=\"raw\" href=\"([^\"]+)\"")).match(page);
    ASSERT_TRUE(raw.hasMatch()) << path.constData();
    const HttpReply body = Get(raw.captured(1).toLatin1());
    EXPECT_EQ(body.status, 200) << raw.captured(1).toStdString();
    EXPECT_EQ(body.body, SampleBody(serial.ibfm)) << raw.captured(1).toStdString();
    EXPECT_EQ(Api("/api/printers/" + serial.segment).value("ibfm").toString(), serial.ibfm) << path.constData();
  }
  EXPECT_TRUE(Page("/printers/").contains(U("Serijski broj nije pročitan")));
  EXPECT_TRUE(Page("/printers/AG%2F1").contains(QStringLiteral("id=\"ibfm\">AG/1</span>")));
  EXPECT_EQ(QJsonDocument::fromJson(Get("/api/printers//records").body).array().size(), 1);
  EXPECT_EQ(Get("/printers/AG%2F2").status, 404);
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, HostileRecordsTest,
                         ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql), KindName);

}  // namespace
}  // namespace pralix::desk::test
