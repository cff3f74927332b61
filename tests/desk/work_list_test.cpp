// The work list through the real pralix-desk over loopback, on SQLite and
// PostgreSQL: the forecast's days on the fleet page, in its sort, filter and
// count, in the CSV and the API, each the very day the printer page shows.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <memory>
#include <gtest/gtest.h>

#include "records/utc_time.h"
#include "support/desk_process.h"
#include "support/desk_session.h"
#include "support/fresh_database.h"
#include "support/raw_http.h"
#include "support/sample_records.h"

namespace pralix::desk::test {
namespace {

constexpr qint64 kHour = 60LL * 60 * 1000;
constexpr qint64 kDay = 24 * kHour;
const char* const kPrinters[] = {"AGW1", "AGW2", "AGW3", "AGW4", "AGW5"};

QString Unescaped(QString html) { return html.replace(QStringLiteral("&amp;"), QStringLiteral("&")); }

// The serials of a fleet page's rows, in order, after the count of all it found.
QString FleetRows(const HttpReply& reply) {
  const QString html = QString::fromUtf8(reply.body);
  QStringList rows = {QRegularExpression(QStringLiteral("data-total=\"(\\d+)\"")).match(html).captured(1) + u':'};
  static const QRegularExpression row(QStringLiteral("<tr><th scope=\"row\"[^>]*>.*?href=\"/printers/([^\"]*)\""));
  for (const QRegularExpressionMatch& match : row.globalMatch(html)) rows += match.captured(1);
  return rows.join(u' ');
}

// A fleet row's cell of that column: its text.
QString FleetCell(const QString& html, const char* ibfm, const char* column) {
  const QRegularExpression cell(QStringLiteral("href=\"/printers/%1\".*?<td class=\"col-%2\">([^<]*)</td>")
                                    .arg(QLatin1String(ibfm), QLatin1String(column)));
  return cell.match(html).captured(1);
}

// The printer page's days: "45|0", or "none" when it says there is no forecast.
QString PageDays(const HttpReply& reply) {
  const QString html = QString::fromUtf8(reply.body);
  if (html.contains(QStringLiteral("id=\"forecast\" class=\"forecast none\""))) return QStringLiteral("none");
  const QRegularExpressionMatch days =
      QRegularExpression(QStringLiteral("data-runs-out=\"([^\"]*)\" data-reaches-limit=\"([^\"]*)\"")).match(html);
  return days.hasMatch() ? days.captured(2) + u'|' + days.captured(1) : QStringLiteral("missing");
}

// A CSV's rows by serial, each from its first cell to its line's end (a
// till's header lines break a row's cell over lines).
std::vector<std::pair<QString, QString>> CsvRows(const HttpReply& reply) {
  const QString csv = QString::fromUtf8(reply.body);
  static const QRegularExpression start(QStringLiteral("\r\n\"(AG[A-Z0-9]+)\";"));
  std::vector<QRegularExpressionMatch> starts;
  for (const QRegularExpressionMatch& match : start.globalMatch(csv)) starts.push_back(match);
  std::vector<std::pair<QString, QString>> rows;
  for (size_t i = 0; i < starts.size(); ++i) {
    const qsizetype from = starts[i].capturedStart() + 2;
    const qsizetype to = i + 1 < starts.size() ? starts[i + 1].capturedStart() : csv.size() - 2;
    rows.emplace_back(starts[i].captured(1), csv.mid(from, to - from));
  }
  return rows;
}

QString JsonDays(const QJsonObject& printer) {
  const QJsonValue limit = printer[QLatin1String("free_z_45_on")];
  const QJsonValue runsOut = printer[QLatin1String("runs_out_on")];
  if (limit.isNull() && runsOut.isNull()) return QStringLiteral("none");
  return limit.toString(QStringLiteral("?")) + u'|' + runsOut.toString(QStringLiteral("?"));
}

class WorkListTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT(database_);
    now_ = QDateTime::currentMSecsSinceEpoch();
    const auto test = [&](const char* ibfm, double daysAgo, int freeZ) {
      const qint64 at = now_ - qint64(daysAgo * kDay);
      DiagRecord record = SampleRecord(QLatin1String(ibfm), 0, QString(), at, at);
      record.values[kBpdi] = QString::number(freeZ);
      record.rawBody = BodyOf(record.values);
      return record;
    };
    // W1 runs out in about 100 days, W2 in about 10, W3 ran out a month
    // ago; W4 keeps its count, W5 was tested once.
    database_.open()->store({test("AGW1", 30.05, 130), test("AGW1", 0.05, 100), test("AGW2", 20, 300),
                             test("AGW2", 0.05, 100), test("AGW3", 40, 50), test("AGW3", 35, 10),
                             test("AGW4", 30, 500), test("AGW4", 0.05, 500), test("AGW5", 0.05, 44)});
    desk_ = std::make_unique<DeskServer>(database_.url());
    ASSERT_TRUE(desk_->ok()) << desk_->error().constData();
    const QByteArray session = SignIn(desk_->port(), database_.url(), "admin");
    ASSERT_FALSE(session.isEmpty());
    cookie_ = SessionCookie(session);
  }

  HttpReply Get(const QByteArray& target) { return Exchange(desk_->port(), BuildRequest("GET", target, cookie_, "")); }

  FreshDatabase database_{GetParam()};
  qint64 now_ = 0;
  std::unique_ptr<DeskServer> desk_;
  Headers cookie_;
};

TEST_P(WorkListTest, ThePrinterPageTheFleetTheCsvAndTheApiAgreeToTheDay) {
  const QString fleet = QString::fromUtf8(Get("/").body);
  const HttpReply csv = Get("/printers.csv");
  ASSERT_EQ(csv.status, 200);
  const std::vector<std::pair<QString, QString>> rows = CsvRows(csv);
  ASSERT_EQ(rows.size(), std::size(kPrinters));
  EXPECT_TRUE(csv.body.left(csv.body.indexOf("\r\n")).endsWith(";free_z_45_on;runs_out_on;dealer"));
  int withForecast = 0;
  for (const char* ibfm : kPrinters) {
    const QString page = PageDays(Get(QByteArray("/printers/") + ibfm));
    ASSERT_NE(page, QStringLiteral("missing")) << ibfm;
    withForecast += page != QStringLiteral("none");
    // The fleet's cells, "—" for none.
    const QString cells = FleetCell(fleet, ibfm, "free_z_45_on") + u'|' + FleetCell(fleet, ibfm, "runs_out_on");
    EXPECT_EQ(cells, page == QStringLiteral("none") ? QStringLiteral("—|—") : page) << ibfm << " on the fleet page";
    // The API, one printer and the list alike: days or null.
    const HttpReply one = Get(QByteArray("/api/printers/") + ibfm);
    ASSERT_EQ(one.status, 200) << ibfm;
    EXPECT_EQ(JsonDays(QJsonDocument::fromJson(one.body).object()), page) << ibfm << " in the API";
    // The CSV: the days bare, nothing for none; counted from the line's end.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == QLatin1String(ibfm); });
    ASSERT_NE(row, rows.end()) << ibfm;
    const QStringList cellsOfRow = row->second.split(u';');
    const QString csvDays = cellsOfRow[cellsOfRow.size() - 3] + u'|' + cellsOfRow[cellsOfRow.size() - 2];
    EXPECT_EQ(csvDays, page == QStringLiteral("none") ? QStringLiteral("|") : page) << ibfm << " in the CSV";
  }
  EXPECT_EQ(withForecast, 3);
  // W1's line: one Z a day, from 100 at its last test.
  EXPECT_EQ(PageDays(Get("/printers/AGW1")),
            FormatDay(now_ - qint64(0.05 * kDay) + 55 * kDay) + u'|' + FormatDay(now_ - qint64(0.05 * kDay) + 100 * kDay));
}

TEST_P(WorkListTest, SortsBothWaysWithNoForecastLastAndFiltersAndCountsByTheRunOut) {
  const struct {
    const char* target;
    const char* rows;
  } cases[] = {
      {"/?sort=runs_out_on", "5: AGW3 AGW2 AGW1 AGW4 AGW5"},
      {"/?sort=runs_out_on&order=desc", "5: AGW1 AGW2 AGW3 AGW5 AGW4"},
      {"/?sort=free_z_45_on", "5: AGW3 AGW2 AGW1 AGW4 AGW5"},
      {"/?sort=free_z_45_on&order=desc", "5: AGW1 AGW2 AGW3 AGW5 AGW4"},
      // A run-out already past is within any number of days.
      {"/?runs_out_within_days=1", "1: AGW3"},
      {"/?runs_out_within_days=30&sort=runs_out_on&order=desc", "2: AGW2 AGW3"},
      {"/?runs_out_within_days=3650&q=W", "3: AGW1 AGW2 AGW3"},
      {"/?runs_out_within_days=30&finding=free_z_low", "1: AGW3"},
  };
  for (const auto& c : cases) {
    const HttpReply reply = Get(c.target);
    EXPECT_EQ(reply.status, 200) << c.target;
    EXPECT_EQ(FleetRows(reply).toStdString(), c.rows) << c.target;
  }
  // The API and the CSV take the same filter and sort.
  const HttpReply api = Get("/api/printers?runs_out_within_days=30&sort=runs_out_on");
  EXPECT_EQ(api.header("X-Total-Count"), QByteArray("2"));
  EXPECT_EQ(QJsonDocument::fromJson(api.body).array().size(), 2);
  const std::vector<std::pair<QString, QString>> csv = CsvRows(Get("/printers.csv?runs_out_within_days=30&sort=runs_out_on"));
  ASSERT_EQ(csv.size(), 2u);
  EXPECT_EQ(csv[0].first, QStringLiteral("AGW3"));
  EXPECT_EQ(csv[1].first, QStringLiteral("AGW2"));

  // The count at the top: within 90 days, or the filter's N; its link shows those rows.
  const auto count = [&](const QByteArray& target, const char* words) {
    const HttpReply reply = Get(target);
    EXPECT_TRUE(reply.body.contains(words)) << target.constData();
    const QRegularExpressionMatch link = QRegularExpression(QStringLiteral("id=\"count-runs_out\" data-count=\"(\\d+)\" href=\"([^\"]*)\""))
                                             .match(QString::fromUtf8(reply.body));
    EXPECT_TRUE(link.hasMatch()) << target.constData();
    return link.captured(1) + u' ' + FleetRows(Get(Unescaped(link.captured(2)).toUtf8()));
  };
  EXPECT_EQ(count("/", "run out within 90 days").toStdString(), "2 2: AGW2 AGW3");
  EXPECT_EQ(count("/?runs_out_within_days=200", "se puni za 200 dana").toStdString(), "3 3: AGW1 AGW2 AGW3");
  EXPECT_EQ(count("/?runs_out_within_days=5", "runs out within 5 days").toStdString(), "1 1: AGW3");
}

TEST_P(WorkListTest, ANumberOfDaysOutOfRangeIsSaidAndFiltersNothing) {
  for (const char* days : {"0", "3651", "-1", "ninety", "2.5"}) {
    const QByteArray query = QByteArray("runs_out_within_days=") + days;
    const HttpReply page = Get("/?" + query);
    EXPECT_EQ(page.status, 400) << days;
    EXPECT_TRUE(page.body.contains("id=\"problem\"")) << days;
    EXPECT_TRUE(page.body.contains("a whole number from 1 to 3650")) << days;
    EXPECT_EQ(FleetRows(page).toStdString(), "5: AGW1 AGW2 AGW3 AGW4 AGW5") << days;
    const HttpReply api = Get("/api/printers?" + query);
    EXPECT_EQ(api.status, 400) << days;
    EXPECT_TRUE(QJsonDocument::fromJson(api.body).object()[QLatin1String("error")].toString().contains(
        QStringLiteral("whole number from 1 to 3650")))
        << api.body.constData();
    const HttpReply csv = Get("/printers.csv?" + query);
    EXPECT_EQ(csv.status, 400) << days;
    EXPECT_FALSE(csv.body.contains("AGW")) << days;
  }
  // An empty field, as the form sends it unfilled, is no filter.
  const HttpReply empty = Get("/?runs_out_within_days=&q=");
  EXPECT_EQ(empty.status, 200);
  EXPECT_FALSE(empty.body.contains("id=\"problem\""));
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, WorkListTest, ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         KindName);

}  // namespace
}  // namespace pralix::desk::test
