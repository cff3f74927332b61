// What each person and token reads through the real pralix-desk over
// loopback, on SQLite and PostgreSQL, as one table: every way to a printer
// (the fleet page, each count and the page its link shows, search, the
// filters, sorts, paging, the CSV, the printer page, a raw body, each API
// path) asked by the maker's admin, dealer A's admin and technician, dealer
// B's technician, and on the API a dealer-A token and an admin's token.
// Another dealer's printer, or one assigned to nobody, answers exactly as
// an unknown serial does.  Dealers, printers, people with their roles and
// tokens with their dealers come from the desk's own commands; only the
// test of a change made elsewhere writes a scope straight into the
// database (dealer_rows.h), as another desk on it would.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <array>
#include <memory>
#include <gtest/gtest.h>

#include "records/fleet_filter.h"
#include "store/database_url.h"
#include "store/sql_connection.h"
#include "support/dealer_rows.h"
#include "support/desk_process.h"
#include "support/desk_session.h"
#include "support/fresh_database.h"
#include "support/login_form.h"
#include "support/people_pages.h"
#include "support/raw_http.h"
#include "support/sample_records.h"

namespace pralix::desk::test {
namespace {

constexpr qint64 kHour = 60LL * 60 * 1000;
constexpr qint64 kDay = 24 * kHour;

enum Asker { kAdmin, kDealerAAdmin, kDealerATechnician, kDealerBTechnician, kDealerAToken, kAdminToken, kAskers };
const char* const kAskerNames[kAskers] = {"admin",          "dealer A's admin", "dealer A's technician",
                                          "dealer B's technician", "dealer A's token", "admin's token"};

// How an answer is read: the rows of a fleet page, a CSV or the API's list
// as "how many: IBFM=dealer ...", the rows of the page a count links to, or
// the status of one printer's answer.
enum class Reading { FleetRows, CountLink, CsvRows, ApiRows, Status };

struct Way {
  const char* what;
  QByteArray target;
  Reading reading;
  std::array<const char*, kAskers> seen;  // nullptr: not asked (a token on a page)
};

// What each fleet holds, sorted by serial: every row's serial and dealer.
const char* const kAll = "5: AGA001=DA AGA002=DA AGB001=DB AGBE02=DB AGN001=";
const char* const kOfA = "2: AGA001=DA AGA002=DA";
const char* const kOfB = "2: AGB001=DB AGBE02=DB";
const char* const kNothing = "0:";

QString Listed(qint64 total, const QStringList& rows) {
  return QString::number(total) + QLatin1Char(':') + (rows.isEmpty() ? QString() : QLatin1Char(' ') + rows.join(u' '));
}

QString Unescaped(QString html) { return html.replace(QStringLiteral("&amp;"), QStringLiteral("&")); }

// The rows of a fleet page: the serial its link names and the dealer cell's text.
QString FleetRowsOf(const HttpReply& reply) {
  if (reply.status != 200) return QString::number(reply.status);
  const QString html = QString::fromUtf8(reply.body);
  static const QRegularExpression row(QStringLiteral("^<tr><th scope=\"row\".*?href=\"/printers/([^\"]*)\".*"
                                                     "<td class=\"col-dealer\">(?:<a href=\"[^\"]*\">)?([^<]*)"),
                                      QRegularExpression::MultilineOption);
  QStringList rows;
  for (const QRegularExpressionMatch& match : row.globalMatch(html)) rows += match.captured(1) + u'=' + match.captured(2);
  static const QRegularExpression total(QStringLiteral("data-total=\"(\\d+)\""));
  return Listed(total.match(html).captured(1).toLongLong(), rows);
}

// A CSV's rows: the first cell and the last (the dealer).
QString CsvRowsOf(const HttpReply& reply) {
  if (reply.status != 200) return QString::number(reply.status);
  const QString csv = QString::fromUtf8(reply.body);
  static const QRegularExpression start(QStringLiteral("\r\n\"(AG[A-Z0-9]+)\";"));
  static const QRegularExpression lastCell(QStringLiteral(";\"([^\"]*)\"\r\n$"));
  QStringList rows;
  QRegularExpressionMatchIterator starts = start.globalMatch(csv);
  std::vector<QRegularExpressionMatch> matches;
  while (starts.hasNext()) matches.push_back(starts.next());
  for (size_t i = 0; i < matches.size(); ++i) {
    const qsizetype end = i + 1 < matches.size() ? matches[i + 1].capturedStart() + 2 : csv.size();
    const QString row = csv.mid(matches[i].capturedStart(), end - matches[i].capturedStart());
    rows += matches[i].captured(1) + u'=' + lastCell.match(row).captured(1);
  }
  return Listed(rows.size(), rows);
}

QString ApiRowsOf(const HttpReply& reply) {
  if (reply.status != 200) return QString::number(reply.status);
  QStringList rows;
  for (const QJsonValue& printer : QJsonDocument::fromJson(reply.body).array()) {
    const QJsonValue dealer = printer[QLatin1String("dealer")];
    EXPECT_TRUE(dealer.isNull() || dealer.isString()) << "dealer is its code or null";
    rows += printer[QLatin1String("ibfm")].toString() + u'=' + dealer.toString();
  }
  return Listed(reply.header("X-Total-Count").toLongLong(), rows);
}

class DeskIsolationTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT(database_);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto record = [&](const char* ibfm, qint64 ago, int field = -1, const char* value = nullptr) {
      DiagRecord r = SampleRecord(QLatin1String(ibfm), 1, QString(), now - ago, now - ago);
      if (field >= 0) r.values[field] = QLatin1String(value);
      r.rawBody = BodyOf(r.values);
      return r;
    };
    // A001: few free Z; A002: a clock off, not seen for 100 days; B001:
    // few free Z, unknown firmware; BE02: an unknown serial, not seen; N001
    // (no dealer's): few free Z, many articles, not seen.
    std::vector<DiagRecord> records = {
        record("AGA001", kHour, kBpdi, "12"),         record("AGA002", 100 * kDay, kDiff, "01:00"),
        record("AGB001", 2 * kHour, kFw, "x"),        record("AGB001", 3 * kHour, kBpdi, "12"),
        record("AGBE02", 101 * kDay),                 record("AGN001", 102 * kDay, kPlu, "5000"),
        record("AGN001", 103 * kDay, kBpdi, "12"),
        // Older tests that give A001, B001 and N001 a falling free Z: A001
        // runs out in about 12 days, B001 in about one, N001 did 90 days ago.
        record("AGA001", 10 * kDay, kBpdi, "22"),     record("AGB001", 10 * kDay, kBpdi, "112"),
        record("AGN001", 110 * kDay, kBpdi, "20"),
    };
    records[2].values[kBpdi] = QStringLiteral("12");  // B001's latest keeps few free Z
    records[2].rawBody = BodyOf(records[2].values);
    records[5].values[kBpdi] = QStringLiteral("12");
    records[5].rawBody = BodyOf(records[5].values);
    database_.open()->store(records);

    // Dealers and their printers as an admin makes them at the command line.
    const QStringList commands[] = {{"dealer", "add", "DA", "Servis A"},
                                    {"dealer", "add", "DB", "Servis B"},
                                    {"dealer", "assign", "DA", "AGA001", "AGA002"},
                                    {"dealer", "assign", "DB", "AGB001", "AGBE02"}};
    for (const QStringList& command : commands) {
      const DeskRun run = RunDesk(command + QStringList{QStringLiteral("--database"), url()});
      ASSERT_EQ(run.exitCode, 0) << command.join(u' ').toStdString() << ": " << run.err.constData();
    }

    desk_ = std::make_unique<DeskServer>(url());
    ASSERT_TRUE(desk_->ok()) << desk_->error().constData();
    const std::pair<const char*, AccessScope> people[] = {
        {"admin", AccessScope::admin()},
        {"a-admin", AccessScope::ofDealer(Role::DealerAdmin, QStringLiteral("DA"))},
        {"a-tech", AccessScope::ofDealer(Role::Technician, QStringLiteral("DA"))},
        {"b-tech", AccessScope::ofDealer(Role::Technician, QStringLiteral("DB"))},
    };
    // Each person added with their role at the command line and signed in.
    for (int i = 0; i < 4; ++i) {
      const QByteArray session = SignInWithScope(desk_->port(), url(), people[i].first, people[i].second);
      ASSERT_FALSE(session.isEmpty()) << people[i].first;
      askers_[i] = SessionCookie(session);
    }
    const std::pair<const char*, QStringList> tokens[] = {{"a-monitor", {QStringLiteral("--dealer"), QStringLiteral("DA")}},
                                                          {"maker-monitor", {}}};
    for (int i = 0; i < 2; ++i) {
      const DeskRun added = RunDesk(QStringList{QStringLiteral("token"), QStringLiteral("add"), QLatin1String(tokens[i].first)} +
                                    tokens[i].second + QStringList{QStringLiteral("--database"), url()});
      ASSERT_EQ(added.exitCode, 0) << added.err.constData();
      askers_[kDealerAToken + i] = {{"Authorization", "Bearer " + added.out.trimmed()}};
    }
  }

  QString url() const { return database_.url(); }
  HttpReply Get(const QByteArray& target, int asker) {
    return Exchange(desk_->port(), BuildRequest("GET", target, askers_[asker], ""));
  }
  QByteArray RecordOf(const char* ibfm) {
    QString error;
    const DatabaseUrl parsed = *ParseDatabaseUrl(url(), &error);
    const SqlConnection connection(parsed, *DialectFor(parsed.kind));
    QSqlQuery query(connection.database());
    query.exec(QStringLiteral("SELECT MAX(id) FROM records WHERE ibfm = '%1'").arg(QLatin1String(ibfm)));
    return query.next() ? query.value(0).toByteArray() : QByteArray();
  }

  // The rows of the page a count links to, once its number matched them.
  QString CountLinkRows(const QByteArray& countId, int asker) {
    const QString html = QString::fromUtf8(Get("/", asker).body);
    const QRegularExpressionMatch link =
        QRegularExpression(QStringLiteral("id=\"%1\" data-count=\"(\\d+)\" href=\"([^\"]*)\"").arg(QLatin1String(countId)))
            .match(html);
    if (!link.hasMatch()) return QStringLiteral("-");
    const QString rows = FleetRowsOf(Get(Unescaped(link.captured(2)).toUtf8(), asker));
    EXPECT_TRUE(rows.startsWith(link.captured(1) + u':')) << countId.constData() << ": the count says " << link.captured(1).toStdString()
                                                         << ", its link shows " << rows.toStdString();
    return rows;
  }

  // A printer's answer; a 404 must be the very answer an unknown serial gets.
  QString StatusOf(const QByteArray& target, int asker) {
    const HttpReply reply = Get(target, asker);
    if (reply.status == 404) {
      const QByteArray ibfm = QRegularExpression(QStringLiteral("(AG[A-Z0-9]+)")).match(QString::fromLatin1(target)).captured(1).toLatin1();
      QByteArray unknown = target;
      const HttpReply unknownReply = Get(unknown.replace(ibfm, "AGX999"), asker);
      EXPECT_EQ(unknownReply.status, 404) << unknown.constData();
      EXPECT_EQ(QByteArray(reply.body).replace(ibfm, "?"), QByteArray(unknownReply.body).replace("AGX999", "?"))
          << target.constData() << " answers otherwise than an unknown printer for " << kAskerNames[asker];
    }
    return QString::number(reply.status);
  }

  QString Seen(const Way& way, int asker) {
    switch (way.reading) {
      case Reading::FleetRows: return FleetRowsOf(Get(way.target, asker));
      case Reading::CountLink: return CountLinkRows(way.target, asker);
      case Reading::CsvRows: return CsvRowsOf(Get(way.target, asker));
      case Reading::ApiRows: return ApiRowsOf(Get(way.target, asker));
      case Reading::Status: return StatusOf(way.target, asker);
    }
    return {};
  }

  FreshDatabase database_{GetParam()};
  std::unique_ptr<DeskServer> desk_;  // started once the database holds the fleet
  std::array<Headers, kAskers> askers_;
};

TEST_P(DeskIsolationTest, EachWayToAPrinterShowsEachAskerItsScopeOnly) {
  using R = Reading;
  const QByteArray rawA = "/printers/AGA001/records/" + RecordOf("AGA001") + "/raw";
  const QByteArray rawB = "/printers/AGB001/records/" + RecordOf("AGB001") + "/raw";
  const QByteArray rawN = "/printers/AGN001/records/" + RecordOf("AGN001") + "/raw";
  const char* const no = nullptr;
  const Way ways[] = {
      // what, target, reading: admin, A's admin, A's technician, B's technician, A's token, admin's token
      {"the fleet", "/", R::FleetRows, {kAll, kOfA, kOfA, kOfB, no, no}},
      {"count: printers", "count-printers", R::CountLink, {kAll, kOfA, kOfA, kOfB, no, no}},
      {"count: few free Z", "count-free_z_low", R::CountLink,
       {"3: AGA001=DA AGB001=DB AGN001=", "1: AGA001=DA", "1: AGA001=DA", "1: AGB001=DB", no, no}},
      {"count: many articles", "count-articles_high", R::CountLink, {"1: AGN001=", kNothing, kNothing, kNothing, no, no}},
      {"count: unknown serial", "count-serial_unknown", R::CountLink,
       {"1: AGBE02=DB", kNothing, kNothing, "1: AGBE02=DB", no, no}},
      {"count: clock off", "count-clock_off", R::CountLink, {"1: AGA002=DA", "1: AGA002=DA", "1: AGA002=DA", kNothing, no, no}},
      {"count: unknown firmware", "count-firmware_unknown", R::CountLink,
       {"1: AGB001=DB", kNothing, kNothing, "1: AGB001=DB", no, no}},
      {"count: not seen", "count-not_seen", R::CountLink,
       {"3: AGA002=DA AGBE02=DB AGN001=", "1: AGA002=DA", "1: AGA002=DA", "1: AGBE02=DB", no, no}},
      {"count: no dealer's (admins only)", "count-unassigned", R::CountLink, {"1: AGN001=", "-", "-", "-", no, no}},
      {"search in serials", "/?q=001", R::FleetRows,
       {"3: AGA001=DA AGB001=DB AGN001=", "1: AGA001=DA", "1: AGA001=DA", "1: AGB001=DB", no, no}},
      {"search for another dealer's", "/?q=agb", R::FleetRows, {kOfB, kNothing, kNothing, kOfB, no, no}},
      {"search in PIBs", "/?q=123456789", R::FleetRows, {kAll, kOfA, kOfA, kOfB, no, no}},
      {"filter: no dealer's", "/?dealer=none", R::FleetRows, {"1: AGN001=", kNothing, kNothing, kNothing, no, no}},
      {"filter: dealer B's", "/?dealer=DB", R::FleetRows, {kOfB, kNothing, kNothing, kOfB, no, no}},
      {"filter: dealer and finding", "/?dealer=DA&finding=clock_off", R::FleetRows,
       {"1: AGA002=DA", "1: AGA002=DA", "1: AGA002=DA", kNothing, no, no}},
      {"filter: search and days", "/?q=AG&not_seen_days=90", R::FleetRows,
       {"3: AGA002=DA AGBE02=DB AGN001=", "1: AGA002=DA", "1: AGA002=DA", "1: AGBE02=DB", no, no}},
      {"sort: last test, newest first", "/?sort=last_seen&order=desc", R::FleetRows,
       {"5: AGA001=DA AGB001=DB AGA002=DA AGBE02=DB AGN001=", kOfA, kOfA, kOfB, no, no}},
      {"sort: serial, descending", "/?order=desc", R::FleetRows,
       {"5: AGN001= AGBE02=DB AGB001=DB AGA002=DA AGA001=DA", "2: AGA002=DA AGA001=DA", "2: AGA002=DA AGA001=DA",
        "2: AGBE02=DB AGB001=DB", no, no}},
      {"sort: free Z with a finding", "/?sort=bpdi&finding=free_z_low", R::FleetRows,
       {"3: AGA001=DA AGB001=DB AGN001=", "1: AGA001=DA", "1: AGA001=DA", "1: AGB001=DB", no, no}},
      {"count: runs out within 90 days", "count-runs_out", R::CountLink,
       {"3: AGA001=DA AGB001=DB AGN001=", "1: AGA001=DA", "1: AGA001=DA", "1: AGB001=DB", no, no}},
      {"filter: runs out within 5 days", "/?runs_out_within_days=5", R::FleetRows,
       {"2: AGB001=DB AGN001=", kNothing, kNothing, "1: AGB001=DB", no, no}},
      {"filter: runs out within 5 days, a dealer's", "/?runs_out_within_days=5&dealer=DB", R::FleetRows,
       {"1: AGB001=DB", kNothing, kNothing, "1: AGB001=DB", no, no}},
      {"sort: runs out, latest first, none last", "/?sort=runs_out_on&order=desc", R::FleetRows,
       {"5: AGA001=DA AGB001=DB AGN001= AGBE02=DB AGA002=DA", kOfA, kOfA, kOfB, no, no}},
      {"sort: 45 Z, within 90 days", "/?sort=free_z_45_on&runs_out_within_days=90", R::FleetRows,
       {"3: AGN001= AGA001=DA AGB001=DB", "1: AGA001=DA", "1: AGA001=DA", "1: AGB001=DB", no, no}},
      {"a page past the end", "/?page=3", R::FleetRows, {kAll, kOfA, kOfA, kOfB, no, no}},
      {"the CSV", "/printers.csv", R::CsvRows, {kAll, kOfA, kOfA, kOfB, no, no}},
      {"the CSV, filtered and sorted", "/printers.csv?finding=free_z_low&sort=last_seen&order=desc", R::CsvRows,
       {"3: AGA001=DA AGB001=DB AGN001=", "1: AGA001=DA", "1: AGA001=DA", "1: AGB001=DB", no, no}},
      {"the CSV of no dealer's", "/printers.csv?dealer=none", R::CsvRows, {"1: AGN001=", kNothing, kNothing, kNothing, no, no}},
      {"the CSV running out within 5 days", "/printers.csv?runs_out_within_days=5&sort=runs_out_on", R::CsvRows,
       {"2: AGN001= AGB001=DB", kNothing, kNothing, "1: AGB001=DB", no, no}},
      {"dealer A's printer", "/printers/AGA001", R::Status, {"200", "200", "200", "404", no, no}},
      {"dealer B's printer", "/printers/AGB001", R::Status, {"200", "404", "404", "200", no, no}},
      {"no dealer's printer", "/printers/AGN001", R::Status, {"200", "404", "404", "404", no, no}},
      {"its records' second page", "/printers/AGB001?page=2", R::Status, {"200", "404", "404", "200", no, no}},
      {"a raw body of A's", rawA, R::Status, {"200", "200", "200", "404", no, no}},
      {"a raw body of B's", rawB, R::Status, {"200", "404", "404", "200", no, no}},
      {"a raw body of no dealer's", rawN, R::Status, {"200", "404", "404", "404", no, no}},
      {"API: the fleet", "/api/printers", R::ApiRows, {kAll, kOfA, kOfA, kOfB, kOfA, kAll}},
      {"API: a page of one", "/api/printers?per_page=1&page=2", R::ApiRows,
       {"5: AGA002=DA", "2: AGA002=DA", "2: AGA002=DA", "2: AGBE02=DB", "2: AGA002=DA", "5: AGA002=DA"}},
      {"API: search", "/api/printers?q=agb", R::ApiRows, {kOfB, kNothing, kNothing, kOfB, kNothing, kOfB}},
      {"API: no dealer's", "/api/printers?dealer=none", R::ApiRows,
       {"1: AGN001=", kNothing, kNothing, kNothing, kNothing, "1: AGN001="}},
      {"API: sorted by records", "/api/printers?sort=records&order=desc&finding=free_z_low", R::ApiRows,
       {"3: AGN001= AGB001=DB AGA001=DA", "1: AGA001=DA", "1: AGA001=DA", "1: AGB001=DB", "1: AGA001=DA",
        "3: AGN001= AGB001=DB AGA001=DA"}},
      {"API: running out within 90 days", "/api/printers?runs_out_within_days=90&sort=runs_out_on", R::ApiRows,
       {"3: AGN001= AGB001=DB AGA001=DA", "1: AGA001=DA", "1: AGA001=DA", "1: AGB001=DB", "1: AGA001=DA",
        "3: AGN001= AGB001=DB AGA001=DA"}},
      {"API: A's printer", "/api/printers/AGA001", R::Status, {"200", "200", "200", "404", "200", "200"}},
      {"API: B's printer", "/api/printers/AGB001", R::Status, {"200", "404", "404", "200", "404", "200"}},
      {"API: no dealer's printer", "/api/printers/AGN001", R::Status, {"200", "404", "404", "404", "404", "200"}},
      {"API: B's records", "/api/printers/AGB001/records", R::Status, {"200", "404", "404", "200", "404", "200"}},
      {"API: no dealer's records", "/api/printers/AGN001/records", R::Status, {"200", "404", "404", "404", "404", "200"}},
  };
  for (const Way& way : ways)
    for (int asker = 0; asker < kAskers; ++asker) {
      if (!way.seen[asker]) continue;
      EXPECT_EQ(Seen(way, asker).toStdString(), way.seen[asker]) << way.what << ", asked by " << kAskerNames[asker];
    }
}

// Every sort, both ways, on the page and the API: the asker's printers, no
// other, whichever index the database reads them by.
TEST_P(DeskIsolationTest, EverySortShowsTheScopesPrintersOnly) {
  const std::array<QStringList, kAskers> fleets = {
      QStringList{"AGA001", "AGA002", "AGB001", "AGBE02", "AGN001"}, {"AGA001", "AGA002"}, {"AGA001", "AGA002"},
      {"AGB001", "AGBE02"}, {"AGA001", "AGA002"}, {"AGA001", "AGA002", "AGB001", "AGBE02", "AGN001"}};
  for (const FleetColumn column : kAllFleetColumns)
    for (const bool descending : {false, true}) {
      FleetFilter filter;
      filter.sort = column;
      filter.descending = descending;
      for (int asker = 0; asker < kAskers; ++asker) {
        const bool token = asker >= kDealerAToken;
        const QByteArray target = (token ? "/api/printers?" : "/?") + FleetQuery(filter);
        const QString seen = token ? ApiRowsOf(Get(target, asker)) : FleetRowsOf(Get(target, asker));
        QStringList ibfms;
        for (const QString& row : seen.section(u':', 1).split(u' ', Qt::SkipEmptyParts)) ibfms += row.section(u'=', 0, 0);
        ibfms.sort();
        EXPECT_EQ(ibfms.join(u' ').toStdString(), fleets[asker].join(u' ').toStdString())
            << target.constData() << ", asked by " << kAskerNames[asker];
      }
    }
}

// The scope is read with each request: a person or token moved to another
// dealer (by another desk on the database: no page or command moves one)
// sees that dealer's printers at once, and a disabled person's session
// finds nothing.
TEST_P(DeskIsolationTest, TheScopeIsTheOneInTheDatabaseNow) {
  SetUserScope(url(), QStringLiteral("a-tech"), AccessScope::ofDealer(Role::Technician, QStringLiteral("DB")));
  EXPECT_EQ(FleetRowsOf(Get("/", kDealerATechnician)).toStdString(), kOfB);
  EXPECT_EQ(Get("/printers/AGA001", kDealerATechnician).status, 404);
  SetTokenDealer(url(), QStringLiteral("a-monitor"), QStringLiteral("DB"));
  EXPECT_EQ(ApiRowsOf(Get("/api/printers", kDealerAToken)).toStdString(), kOfB);

  // Disabled by an admin on /users, as an admin does it.
  const PageSession admin = SignInAs(desk_->port(), "admin", kRightPassword);
  ASSERT_TRUE(admin.ok());
  ASSERT_EQ(PostPage(desk_->port(), "/users", admin, {{"action", QStringLiteral("disable")}, {"name", QStringLiteral("b-tech")}}).status,
            200);
  const HttpReply page = Get("/", kDealerBTechnician);
  EXPECT_EQ(page.status, 303);
  EXPECT_TRUE(page.header("Location").startsWith("/login")) << page.header("Location").constData();
  EXPECT_EQ(Get("/api/printers", kDealerBTechnician).status, 401);
  EXPECT_EQ(Get("/printers.csv", kDealerBTechnician).status, 303);
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, DeskIsolationTest,
                         ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql), KindName);

}  // namespace
}  // namespace pralix::desk::test
