// The fleet's reads on real SQLite files and the real PostgreSQL cluster:
// each filter, each sort both ways, paging, counts, hostile search texts,
// and a printer's records.

#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <tuple>
#include <variant>
#include <gtest/gtest.h>

#include "store/database_url.h"
#include "store/sql_connection.h"
#include "store/sql_fleet_queries.h"
#include "support/dealer_rows.h"
#include "support/fresh_database.h"
#include "support/sample_records.h"

namespace pralix::desk::test {
namespace {

// Runs the fleet reads of SqlFleetQueries against a freshly migrated database of each kind and
// compares them with results worked out in the tests from the stored values. The fixture holds two
// query objects on separate connections. queries_ keeps the default settings, while walking_ is
// built with a threshold of 0, so tests can check both ways a page is read. Record builds sample
// records with one value changed, and Ibfms reduces a page to its serials in returned order. Times
// are in milliseconds, kDay is one day, and kT0 serves both as the current time for every filter
// and as the time of the newest records.
constexpr qint64 kDay = 24LL * 60 * 60 * 1000;
constexpr qint64 kT0 = 1796803200000;  // 2026-12-09T08:00:00Z
const AccessScope kAdmin = AccessScope::admin();

using Change = std::function<void(DiagValues&)>;

class FleetQueriesTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  // When the database kind is unavailable, SetUp leaves every member empty, and each test skips
  // through SKIP_WITHOUT before using them. The parsed URL is dereferenced unchecked, so the fresh
  // database's URL is taken to parse.
  void SetUp() override {
    if (!database_.available()) return;
    QString error;
    url_ = *ParseDatabaseUrl(database_.url(), &error);
    store_ = database_.open();  // migrates
    // queries_ keeps the default choice between sorting the few matches and walking the sort's
    // index; each object owns its own connection.
    queries_ = std::make_unique<SqlFleetQueries>(DialectFor(url_.kind), std::make_unique<SqlConnection>(url_, *DialectFor(url_.kind)));
    // Reads every filtered page down the sort's index (a threshold of 0 matches).
    walking_ = std::make_unique<SqlFleetQueries>(DialectFor(url_.kind), std::make_unique<SqlConnection>(url_, *DialectFor(url_.kind)), 0);
  }

  // ++n_ gives every record its own sequence number. The change is applied before rawBody is
  // rebuilt from the values, so the body always agrees with the changed values.
  DiagRecord Record(const QString& ibfm, qint64 at, const Change& change = {}) {
    DiagRecord record = SampleRecord(ibfm, ++n_, QString(), at, at);
    if (change) change(record.values);
    record.rawBody = BodyOf(record.values);
    return record;
  }

  // Reads one page as the admin, with kT0 as now, from queries_ unless another query object is
  // passed. The default limit of 1000 takes in every printer these tests store.
  std::vector<QString> Ibfms(const FleetFilter& filter, qint64 offset = 0, int limit = 1000, FleetQueries* queries = nullptr) {
    std::vector<QString> ibfms;
    for (const PrinterSummary& printer : (queries ? queries : queries_.get())->printers(kAdmin, filter, kT0, offset, limit))
      ibfms.push_back(printer.values[kIbfm]);
    return ibfms;
  }

  FreshDatabase database_{GetParam()};
  DatabaseUrl url_;
  std::unique_ptr<DeskStore> store_;
  std::unique_ptr<SqlFleetQueries> queries_;
  std::unique_ptr<SqlFleetQueries> walking_;
  int n_ = 0;
};

FleetFilter Search(const char* text) {
  FleetFilter filter;
  filter.search = QString::fromUtf8(text);
  return filter;
}

TEST_P(FleetQueriesTest, FiltersBySearchFindingAndDaysNotSeenAndCounts) {
  SKIP_WITHOUT(database_);
  // The serial holds both LIKE wildcards and a quote, and its PIB holds SQL text, so the cases
  // below show that search text is matched literally.
  const QString hostile = QStringLiteral("AB%_7'");
  store_->store({
      Record(QStringLiteral("AG0001"), kT0),
      Record(QStringLiteral("AG0002"), kT0 - 100 * kDay, [](DiagValues& v) { v[kBpdi] = QStringLiteral("12"); }),
      Record(QStringLiteral("AG0003"), kT0 - 90 * kDay, [](DiagValues& v) { v[kPlu] = QStringLiteral("5000"); }),
      Record(QStringLiteral("AGE004"), kT0),
      Record(QStringLiteral("AG0005"), kT0, [](DiagValues& v) { v[kDiff] = QStringLiteral("01:00"); }),
      Record(QStringLiteral("AG0006"), kT0, [](DiagValues& v) { v[kFw] = QStringLiteral("x"); }),
      Record(hostile, kT0, [](DiagValues& v) { v[kPib] = QStringLiteral("\"; DROP TABLE records; --"); }),
      Record(QStringLiteral("AGX%0"), kT0),
      Record(QString::fromUtf8("AGŠ9"), kT0),
  });
  const auto only = [](Finding finding) {
    FleetFilter filter;
    filter.finding = finding;
    return filter;
  };
  const auto notSeen = [](int days) {
    FleetFilter filter;
    filter.notSeenDays = days;
    return filter;
  };
  FleetFilter combined = Search("ag00");
  combined.notSeenDays = 30;
  // Expected serials follow the default order, by serial ascending, with AB%_7' first and AGŠ9
  // after the ASCII serials. The PIB prefix 1234 misses only the hostile serial, whose PIB was
  // replaced. AG0003 was last seen exactly 90 days before kT0, so notSeen(90) leaves it out and
  // notSeen(89) takes it in. combined keeps the ag00 matches older than 30 days, which are AG0002
  // and AG0003.
  const struct {
    const char* what;
    FleetFilter filter;
    std::vector<const char*> ibfms;
  } cases[] = {
      {"everything", FleetFilter(), {"AB%_7'", "AG0001", "AG0002", "AG0003", "AG0005", "AG0006", "AGE004", "AGX%0", "AGŠ9"}},
      {"a substring in any case", Search("g00"), {"AG0001", "AG0002", "AG0003", "AG0005", "AG0006"}},
      {"a prefix of the PIB", Search("1234"), {"AG0001", "AG0002", "AG0003", "AG0005", "AG0006", "AGE004", "AGX%0", "AGŠ9"}},
      // Only ASCII letters fold, on both databases alike.
      {"a letter beyond ASCII as stored", Search("gŠ"), {"AGŠ9"}},
      {"a letter beyond ASCII in the other case", Search("gš"), {}},
      {"a percent sign", Search("%"), {"AB%_7'", "AGX%0"}},
      {"an underscore", Search("_"), {"AB%_7'"}},
      {"a quote", Search("'"), {"AB%_7'"}},
      {"SQL in the PIB", Search("\"; DROP TABLE records; --"), {"AB%_7'"}},
      {"an exclamation mark (the escape)", Search("!"), {}},
      {"nothing like it", Search("ZZ"), {}},
      {"free Z", only(Finding::FreeZLow), {"AG0002"}},
      {"articles", only(Finding::ArticlesHigh), {"AG0003"}},
      {"serial", only(Finding::SerialUnknown), {"AGE004"}},
      {"clock", only(Finding::ClockOff), {"AG0005"}},
      {"firmware", only(Finding::FirmwareUnknown), {"AG0006"}},
      // Exactly 90 days ago is not "more than 90 days".
      {"not seen for 90 days", notSeen(90), {"AG0002"}},
      {"not seen for 89 days", notSeen(89), {"AG0002", "AG0003"}},
      {"search and days together", combined, {"AG0002", "AG0003"}},
  };
  for (const auto& c : cases) {
    std::vector<QString> expected;
    for (const char* ibfm : c.ibfms) expected.push_back(QString::fromUtf8(ibfm));
    // Every case is checked four ways, count and page on each query object, so both page reads
    // must agree with the count.
    EXPECT_EQ(queries_->countMatching(kAdmin, c.filter, kT0), qint64(c.ibfms.size())) << c.what;
    EXPECT_EQ(Ibfms(c.filter), expected) << c.what;
    EXPECT_EQ(walking_->countMatching(kAdmin, c.filter, kT0), qint64(c.ibfms.size())) << c.what;
    EXPECT_EQ(Ibfms(c.filter, 0, 1000, walking_.get()), expected) << c.what << ", walking the sort index";
  }
  // counts takes a cutoff time rather than a number of days: only AG0002, last seen 100 days
  // before kT0, lies before kT0 minus 90 days. Each finding is held by exactly one of the nine
  // printers, which also shows that the unchanged sample values trigger none.
  const FleetCounts counts = queries_->counts(kAdmin, kT0 - 90 * kDay);
  EXPECT_EQ(counts.printers, 9);
  for (const Finding finding : kAllFindings) EXPECT_EQ(counts.of(finding), 1) << FindingName(finding).constData();
  EXPECT_EQ(counts.notSeen, 1);
  EXPECT_EQ(store_->recordCount(), 9);  // nothing was dropped
}

// Each column holds ties, an unreadable number or two, and printers seen
// more than once; the expected order is worked out here from the values.
TEST_P(FleetQueriesTest, SortsByEveryColumnBothWaysWithTheSerialBreakingTies) {
  SKIP_WITHOUT(database_);
  const char* const texts[] = {"A1", "B2", "C3"};
  const char* const numbers[] = {"7", "x", "120"};
  const char* const clocks[] = {"00:05", "Dana: 3", "??"};
  std::vector<DiagRecord> records;
  // Nine serials run from AG8 down to AG0, with every value picked by i modulo 3 or i divided by 3
  // so each column has ties; odd i gets a second record a day older. For i = 1, AG7 gets PIB B2,
  // firmware C3 and records one and two days before kT0, so a record count of 2.
  for (int i = 0; i < 9; ++i) {
    const QString ibfm = QStringLiteral("AG%1").arg(8 - i);  // stored in the opposite order
    for (int repeat = 0; repeat <= i % 2; ++repeat)
      records.push_back(Record(ibfm, kT0 - (i % 3) * kDay - repeat * kDay, [&](DiagValues& v) {
        v[kPib] = QString::fromLatin1(texts[i % 3]);
        v[kFw] = QString::fromLatin1(texts[(i + 1) % 3]);
        v[kJx] = QString::fromLatin1(texts[i / 3]);
        v[kTg] = QString::fromLatin1(texts[(i * 2) % 3]);
        v[kCp] = QString::fromLatin1(texts[(i + 2) % 3]);
        v[kBpdi] = QString::fromLatin1(numbers[i % 3]);
        v[kPlu] = QString::fromLatin1(numbers[(i + 1) % 3]);
        v[kDiff] = QString::fromLatin1(clocks[i / 3]);
      }));
  }
  store_->store(records);
  // The expected orders are built from this unfiltered page, using the findings and times the
  // query itself computed, so what is checked is ordering and filtering.
  const std::vector<PrinterSummary> all = queries_->printers(kAdmin, FleetFilter(), kT0, 0, 100);
  ASSERT_EQ(all.size(), 9u);
  // The nullable numbers: no value sorts below every number.
  const auto number = [](const std::optional<int>& n) { return n ? qint64(*n) : std::numeric_limits<qint64>::min(); };
  // Each column maps to the value it sorts by: text columns compare as QString, numbers and times
  // as qint64, and within one column always as the same alternative.
  const auto key = [&](const PrinterSummary& p, FleetColumn column) -> std::variant<QString, qint64> {
    switch (column) {
      case FleetColumn::Ibfm: return p.values[kIbfm];
      case FleetColumn::Pib: return p.values[kPib];
      case FleetColumn::Firmware: return p.values[kFw];
      case FleetColumn::Jx: return p.values[kJx];
      case FleetColumn::TaxGroups: return p.values[kTg];
      case FleetColumn::Port: return p.values[kCp];
      case FleetColumn::FreeZ: return number(p.findings.freeDailyReports);
      case FleetColumn::Articles: return number(p.findings.articles);
      case FleetColumn::ClockDifference: return number(p.findings.clockMinutes);
      case FleetColumn::LastTest: return p.lastSeenMs;
      case FleetColumn::Records: return p.recordCount;
      // No printer here has tests three days apart, so none has a forecast
      // (work_list_test.cpp sorts by the days).
      case FleetColumn::FreeZ45On:
      case FleetColumn::RunsOutOn: return QString();
    }
    return qint64(0);
  };
  // Filtered by a finding, the page is read either way: the few matches
  // sorted, or the sort's index walked.
  for (const FleetColumn column : kAllFleetColumns)
    for (const bool descending : {false, true})
      for (const bool lowFreeZ : {false, true}) {
        std::vector<PrinterSummary> expected;
        std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                     [&](const PrinterSummary& p) { return !lowFreeZ || p.findings.freeDailyReportsLow; });
        // The serial breaks ties, and descending reverses the whole pair, so tied printers also
        // come in descending serial order.
        std::sort(expected.begin(), expected.end(), [&](const PrinterSummary& a, const PrinterSummary& b) {
          const auto ka = std::make_pair(key(a, column), a.values[kIbfm]);
          const auto kb = std::make_pair(key(b, column), b.values[kIbfm]);
          return descending ? kb < ka : ka < kb;
        });
        std::vector<QString> ibfms;
        for (const PrinterSummary& p : expected) ibfms.push_back(p.values[kIbfm]);
        FleetFilter filter;
        filter.sort = column;
        filter.descending = descending;
        // The low free Z filter makes the two query objects read the page in their two ways, and
        // both must match the same expected list.
        if (lowFreeZ) filter.finding = Finding::FreeZLow;
        const std::string what = ColumnName(column).toStdString() + (descending ? " desc" : " asc") + (lowFreeZ ? ", low free Z" : "");
        EXPECT_EQ(Ibfms(filter), ibfms) << what;
        std::vector<QString> walked;
        for (const PrinterSummary& p : walking_->printers(kAdmin, filter, kT0, 0, 100)) walked.push_back(p.values[kIbfm]);
        EXPECT_EQ(walked, ibfms) << what << ", walking the sort index";
      }
}

// With sorting switched off where the database can, each sort still runs:
// an index hands the rows out in order (SQLite says when it would sort).
TEST_P(FleetQueriesTest, EverySortRunsDownAnIndex) {
  SKIP_WITHOUT(database_);
  // A connection of its own keeps SET enable_sort = off to this session. With sorting penalised, a
  // PostgreSQL plan that still holds a Sort means no index could give the order.
  const SqlConnection connection(url_, *DialectFor(url_.kind));
  const bool postgres = url_.kind == DatabaseUrl::Kind::Postgresql;
  if (postgres) connection.execute(QStringLiteral("SET enable_sort = off"));
  for (const FleetColumn column : kAllFleetColumns)
    for (const bool descending : {false, true}) {
      FleetFilter filter;
      filter.sort = column;
      filter.descending = descending;
      QSqlQuery plan(connection.database());
      // The statement mirrors an unfiltered fleet page ordered by FleetOrderBy for the column and
      // direction.
      const QString select = QStringLiteral("SELECT ibfm FROM printers ORDER BY %1 LIMIT 100 OFFSET 0").arg(FleetOrderBy(filter));
      ASSERT_TRUE(plan.exec((postgres ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + select));
      QString text;
      while (plan.next()) text += plan.value(postgres ? 0 : 3).toString() + QLatin1Char('\n');
      EXPECT_FALSE(text.contains(QStringLiteral("TEMP B-TREE")) || text.contains(QStringLiteral("Sort")))
          << select.toStdString() << "\n" << text.toStdString();
    }
}

TEST_P(FleetQueriesTest, PagesOfAHundredEndWhereThePrintersDo) {
  SKIP_WITHOUT(database_);
  std::vector<DiagRecord> records;
  // The serials run from AG000 to AG100, padded to three digits so their text order is their
  // numeric order.
  for (int i = 0; i < 101; ++i) records.push_back(Record(QStringLiteral("AG%1").arg(i, 3, 10, QLatin1Char('0')), kT0));
  store_->store(records);
  FleetFilter filter;
  const std::vector<QString> first = Ibfms(filter, 0, kFleetPageSize);
  // The first page stops at 100 of the 101 printers; offset 100 then leaves only the last, and
  // offset 101 leaves nothing.
  ASSERT_EQ(first.size(), 100u);
  EXPECT_EQ(first.front(), QStringLiteral("AG000"));
  EXPECT_EQ(first.back(), QStringLiteral("AG099"));
  EXPECT_EQ(Ibfms(filter, 100, kFleetPageSize), std::vector<QString>{QStringLiteral("AG100")});
  EXPECT_TRUE(Ibfms(filter, 101, kFleetPageSize).empty());
  filter.descending = true;
  // Descending, the same offset reaches the other end, and the count does not depend on the sort
  // direction.
  EXPECT_EQ(Ibfms(filter, 100, kFleetPageSize), std::vector<QString>{QStringLiteral("AG000")});
  EXPECT_EQ(queries_->countMatching(kAdmin, filter, kT0), 101);
}

TEST_P(FleetQueriesTest, APrintersRecordsNewestFirstBoundedAndItsRawBodiesOnly) {
  SKIP_WITHOUT(database_);
  // This serial has a slash, a space, a percent sign and a non-ASCII letter, and must be matched
  // as a whole value.
  const QString ibfm = QStringLiteral("A/B %Š");
  std::vector<DiagRecord> records;
  // The records are stored out of order, at 3, 1, 4 and 2 days before kT0.
  for (int day : {3, 1, 4, 2}) records.push_back(Record(ibfm, kT0 - day * kDay));
  DiagRecord untimed = Record(ibfm, kT0);  // stands at its arrival: the newest
  untimed.testedAtMs.reset();
  untimed.toolVersion = QString();
  records.push_back(untimed);
  records.push_back(Record(QStringLiteral("AG2"), kT0));
  store_->store(records);

  // recentRecords takes an offset, then a limit. Offset 0 with limit 3 gives the untimed record,
  // then the records of one and two days ago; offset 3 gives the remaining two, with the oldest
  // last.
  const std::vector<ListedRecord> newest = queries_->recentRecords(kAdmin, ibfm, 0, 3);
  ASSERT_EQ(newest.size(), 3u);
  EXPECT_EQ(newest[0].values, untimed.values);
  EXPECT_FALSE(newest[0].testedAtMs);
  EXPECT_TRUE(newest[0].toolVersion.isEmpty());
  EXPECT_EQ(newest[1].shownAtMs(), kT0 - 1 * kDay);
  EXPECT_EQ(newest[2].shownAtMs(), kT0 - 2 * kDay);
  const std::vector<ListedRecord> older = queries_->recentRecords(kAdmin, ibfm, 3, 3);
  ASSERT_EQ(older.size(), 2u);
  EXPECT_EQ(older[1].shownAtMs(), kT0 - 4 * kDay);

  // A raw body is found only by serial and id together: the right id under AG2, or an id no record
  // has, gives nothing.
  EXPECT_EQ(queries_->rawBody(kAdmin, ibfm, newest[0].id), untimed.rawBody);
  EXPECT_FALSE(queries_->rawBody(kAdmin, QStringLiteral("AG2"), newest[0].id));
  EXPECT_FALSE(queries_->rawBody(kAdmin, ibfm, 999999));
  const std::optional<PrinterSummary> printer = queries_->printer(kAdmin, ibfm);
  ASSERT_TRUE(printer);
  // AG2's record is not counted, and first seen is the oldest test time; A/B, a prefix of the
  // serial, finds no printer.
  EXPECT_EQ(printer->recordCount, 5);
  EXPECT_EQ(printer->firstSeenMs, kT0 - 4 * kDay);
  EXPECT_FALSE(queries_->printer(kAdmin, QStringLiteral("A/B")));
}

// A dealer's scope is part of every statement, read either way a page can
// be read: the few matches found through printers_by_dealer and sorted, or
// the sort's index walked with the dealer checked on each row.
TEST_P(FleetQueriesTest, EachScopeReadsItsOwnPrintersWhicheverWayThePageIsRead) {
  SKIP_WITHOUT(database_);
  const char* const dealers[] = {"DA", "DB", ""};  // "": assigned to nobody
  std::vector<DiagRecord> records;
  // Twelve printers, AG00 to AG11, are stored. Dealers cycle DA, DB, none by i modulo 3, and last
  // seen is 0, 40, 80 or 120 days before kT0 by i modulo 4. Odd serials have unknown firmware, and
  // the PIB is 1011 minus i, so AG00 has 1011 and AG11 has 1000.
  for (int i = 0; i < 12; ++i)
    records.push_back(Record(QStringLiteral("AG%1").arg(i, 2, 10, QLatin1Char('0')), kT0 - (i % 4) * 40 * kDay, [i](DiagValues& v) {
      v[kFw] = i % 2 ? QStringLiteral("x") : v[kFw];           // unknown firmware on odd serials
      v[kPib] = QStringLiteral("10%1").arg(11 - i, 2, 10, QLatin1Char('0'));  // sorts the other way
    }));
  store_->store(records);
  AddDealerRow(database_.url(), QStringLiteral("DA"), QStringLiteral("A"));
  AddDealerRow(database_.url(), QStringLiteral("DB"), QStringLiteral("B"));
  for (int i = 0; i < 12; ++i)
    if (*dealers[i % 3]) AssignPrinterRow(database_.url(), QStringLiteral("AG%1").arg(i, 2, 10, QLatin1Char('0')), QLatin1String(dealers[i % 3]));

  const struct {
    const char* what;
    AccessScope scope;
  } scopes[] = {{"admin", AccessScope::admin()},
                {"DA's technician", AccessScope::ofDealer(Role::Technician, QStringLiteral("DA"))},
                {"DB's admin", AccessScope::ofDealer(Role::DealerAdmin, QStringLiteral("DB"))},
                {"a dealer's role without a dealer", AccessScope::ofDealer(Role::Technician, QString())}};
  const auto with = [](void (*change)(FleetFilter&)) {
    FleetFilter filter;
    change(filter);
    return filter;
  };
  const std::pair<const char*, FleetFilter> filters[] = {
      {"everything", FleetFilter()},
      {"a finding", with([](FleetFilter& f) { f.finding = Finding::FirmwareUnknown; })},
      {"not seen", with([](FleetFilter& f) { f.notSeenDays = 60; })},
      {"a search", with([](FleetFilter& f) { f.search = QStringLiteral("AG1"); })},
      {"no dealer's", with([](FleetFilter& f) { f.dealer = QString::fromLatin1(kNoDealer); })},
      {"DB's with a finding", with([](FleetFilter& f) { f.dealer = QStringLiteral("DB"), f.finding = Finding::FirmwareUnknown; })},
  };
  for (const auto& [scopeName, scope] : scopes)
    for (const auto& [filterName, filter] : filters)
      for (const FleetColumn sort : {FleetColumn::Ibfm, FleetColumn::Pib, FleetColumn::LastTest})
        for (const bool descending : {false, true}) {
          // Expected: worked out here from what was stored.
          std::vector<std::pair<QString, QString>> keyed;
          for (int i = 0; i < 12; ++i) {
            const QString dealer = QLatin1String(dealers[i % 3]);
            const QString ibfm = QStringLiteral("AG%1").arg(i, 2, 10, QLatin1Char('0'));
            // A dealer's scope sees only its dealer's printers, one with an empty dealer sees
            // none, and the admin sees all.
            const bool inScope = scope.seesEveryPrinter() || (!scope.dealer.isEmpty() && dealer == scope.dealer);
            // The filters in terms of i: unknown firmware is odd i, and not seen for 60 days is i
            // modulo 4 of 2 or 3 (80 or 120 days). The search AG1 matches AG10 and AG11 by prefix,
            // and kNoDealer picks the printers assigned to nobody.
            const bool inFilter = (!filter.finding || i % 2) && (!filter.notSeenDays || (i % 4) * 40 > 60) &&
                                  (filter.search.isEmpty() || ibfm.startsWith(filter.search)) &&
                                  (!filter.dealer || (*filter.dealer == QLatin1String(kNoDealer) ? dealer.isEmpty() : dealer == *filter.dealer));
            if (!inScope || !inFilter) continue;
            // The last-test key is 99 minus the days, padded to three places, so text order
            // follows time. 120 days gives -21, which sorts before 019, 059 and 099 because the
            // minus sign precedes the digits.
            const QString key = sort == FleetColumn::Ibfm ? ibfm
                                : sort == FleetColumn::Pib ? QStringLiteral("10%1").arg(11 - i, 2, 10, QLatin1Char('0'))
                                                           : QStringLiteral("%1").arg(99 - (i % 4) * 40, 3, 10, QLatin1Char('0'));
            keyed.push_back({key, ibfm});
          }
          // Pairs sort by key, then by serial; reversing the whole list makes descending ties go
          // by descending serial too.
          std::sort(keyed.begin(), keyed.end());
          if (descending) std::reverse(keyed.begin(), keyed.end());
          std::vector<QString> expected;
          for (const auto& [key, ibfm] : keyed) expected.push_back(ibfm);
          FleetFilter sorted = filter;
          sorted.sort = sort;
          sorted.descending = descending;
          const std::string what = std::string(scopeName) + ", " + filterName + ", " + ColumnName(sort).toStdString() + (descending ? " desc" : "");
          // Count, order and each row's dealer must match on both query objects.
          for (SqlFleetQueries* queries : {queries_.get(), walking_.get()}) {
            EXPECT_EQ(queries->countMatching(scope, sorted, kT0), qint64(expected.size())) << what;
            std::vector<QString> ibfms;
            for (const PrinterSummary& p : queries->printers(scope, sorted, kT0, 0, 100)) {
              ibfms.push_back(p.values[kIbfm]);
              // Each row's dealer follows from its serial: AG05 has 5 modulo 3 = 2, so it belongs
              // to nobody and its dealer is empty.
              EXPECT_EQ(p.dealer, QLatin1String(dealers[p.values[kIbfm].mid(2).toInt() % 3])) << what;
            }
            EXPECT_EQ(ibfms, expected) << what << (queries == walking_.get() ? ", walking the sort index" : "");
          }
        }

  // The counts: an admin's include those assigned to nobody.
  const FleetCounts admin = queries_->counts(kAdmin, kT0 - 60 * kDay);
  // At kT0 minus 60 days the admin sees 12 printers: 6 odd ones with unknown firmware, 6 not seen
  // (i = 2, 3, 6, 7, 10, 11) and 4 assigned to nobody (i = 2, 5, 8, 11).
  EXPECT_EQ(std::make_tuple(admin.printers, admin.firmwareUnknown, admin.notSeen, admin.unassigned), std::make_tuple(12, 6, 6, 4));
  const FleetCounts ofA = queries_->counts(scopes[1].scope, kT0 - 60 * kDay);
  // DA holds AG00, 03, 06, 09: odd 03 and 09 unknown firmware; 40*(i%4) > 60 for 03 (120) and 06 (80).
  EXPECT_EQ(std::make_tuple(ofA.printers, ofA.firmwareUnknown, ofA.notSeen, ofA.unassigned), std::make_tuple(4, 2, 2, 0));
  // The scope with an empty dealer counts nothing.
  const FleetCounts none = queries_->counts(scopes[3].scope, kT0 - 60 * kDay);
  EXPECT_EQ(std::make_tuple(none.printers, none.firmwareUnknown, none.notSeen), std::make_tuple(0, 0, 0));
}

// A printer, its records and their raw bodies exist for a scope only when
// the printer is its dealer's; the admin reads every one.
TEST_P(FleetQueriesTest, APrinterOutsideTheScopeReadsAsUnknown) {
  SKIP_WITHOUT(database_);
  // AG1 belongs to DA and AG2 to nobody. The record ids are read as the admin, so the cases can
  // ask for records a scope must not see.
  store_->store({Record(QStringLiteral("AG1"), kT0), Record(QStringLiteral("AG2"), kT0)});
  AddDealerRow(database_.url(), QStringLiteral("DA"), QStringLiteral("A"));
  AssignPrinterRow(database_.url(), QStringLiteral("AG1"), QStringLiteral("DA"));
  const AccessScope ofA = AccessScope::ofDealer(Role::Technician, QStringLiteral("DA"));
  const AccessScope ofB = AccessScope::ofDealer(Role::DealerAdmin, QStringLiteral("DB"));
  const qint64 id1 = queries_->recentRecords(kAdmin, QStringLiteral("AG1"), 0, 1).at(0).id;
  const qint64 id2 = queries_->recentRecords(kAdmin, QStringLiteral("AG2"), 0, 1).at(0).id;
  const struct {
    const char* what;
    AccessScope scope;
    const char* ibfm;
    qint64 recordId;
    bool seen;
  } cases[] = {
      {"admin, dealer A's", kAdmin, "AG1", id1, true},   {"admin, nobody's", kAdmin, "AG2", id2, true},
      {"A, its own", ofA, "AG1", id1, true},             {"A, nobody's", ofA, "AG2", id2, false},
      {"B, A's", ofB, "AG1", id1, false},                {"B, nobody's", ofB, "AG2", id2, false},
  };
  // The printer, its records and its raw body must agree: a scope sees all of them or none.
  for (const auto& c : cases) {
    const QString ibfm = QLatin1String(c.ibfm);
    EXPECT_EQ(queries_->printer(c.scope, ibfm).has_value(), c.seen) << c.what;
    EXPECT_EQ(queries_->recentRecords(c.scope, ibfm, 0, 10).size(), c.seen ? 1u : 0u) << c.what;
    EXPECT_EQ(queries_->rawBody(c.scope, ibfm, c.recordId).has_value(), c.seen) << c.what;
  }
  // The admin reads the dealer from the printer itself, which is empty for a printer assigned to
  // nobody.
  EXPECT_EQ(queries_->printer(kAdmin, QStringLiteral("AG1"))->dealer, QStringLiteral("DA"));
  EXPECT_TRUE(queries_->printer(kAdmin, QStringLiteral("AG2"))->dealer.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, FleetQueriesTest,
                         ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql), KindName);

// SQLite plans without statistics, the same on a large fleet as on an
// empty one (PostgreSQL plans by its statistics, so only the benchmark
// tells): a dealer's page, whatever its sort and filter, is read through
// printers_by_dealer, never by walking another index over the whole fleet.
TEST(FleetQueriesOnSqlite, ADealersPageReadsThroughItsDealersIndex) {
  const FreshDatabase database(DatabaseKind::Sqlite);
  database.open();  // migrates
  QString error;
  const DatabaseUrl url = *ParseDatabaseUrl(database.url(), &error);
  const std::unique_ptr<SqlDialect> dialect = DialectFor(url.kind);
  const SqlConnection connection(url, *dialect);
  const AccessScope ofA = AccessScope::ofDealer(Role::Technician, QStringLiteral("DA"));
  // Four filters are tried: none, the clock finding, not seen for 30 days, and a finding with the
  // days. The loop takes each filter by value, so setting the sort leaves the list unchanged.
  std::vector<FleetFilter> filters(4);
  filters[1].finding = Finding::ClockOff;
  filters[2].notSeenDays = 30;
  filters[3].finding = Finding::FreeZLow, filters[3].notSeenDays = 30;
  for (const FleetColumn column : kAllFleetColumns)
    for (const bool descending : {false, true})
      for (FleetFilter filter : filters) {
        filter.sort = column;
        filter.descending = descending;
        // The page read is chosen for DA's technician with a threshold of 500. FilterTerms builds
        // the WHERE clause and bind values for the indexes that read picks, so the statement below
        // is the one that page read would run.
        const FleetPageRead read = ChooseFleetPageRead(ofA, filter, 500);
        const FilterSql terms = FilterTerms(ofA, filter, kT0, *dialect, read.indexes);
        QSqlQuery plan(connection.database());
        ASSERT_TRUE(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN SELECT %1 FROM printers%2 ORDER BY %3 LIMIT 100")
                                     .arg(PrinterColumns(), terms.where(), FleetOrderBy(filter, read.plan))));
        // Values bind positionally, in the order FilterTerms gives them.
        for (const QVariant& value : terms.values) plan.addBindValue(value);
        ASSERT_TRUE(plan.exec());
        QString text;
        while (plan.next()) text += plan.value(3).toString() + QLatin1Char('\n');
        // The plan's detail column must show a SEARCH through printers_by_dealer;
        // FleetQuery(filter) names the failing case.
        EXPECT_TRUE(text.contains(QStringLiteral("SEARCH printers USING INDEX printers_by_dealer")))
            << FleetQuery(filter).constData() << "\n" << text.toStdString();
      }
}

}  // namespace
}  // namespace pralix::desk::test
