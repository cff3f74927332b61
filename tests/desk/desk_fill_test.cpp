// pralix-desk-fill: its printers' rows are what the desk's own store makes
// of the same records, one seed gives one fleet, the histories are
// plausible, and the desk goes on storing in a filled database.

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>

#include "diagdata/diagdata_form_decode.h"
#include "fleet_fill.h"
#include "records/printer_findings.h"
#include "fill_options.h"
#include "sql_fleet_sink.h"
#include "store/sql_connection.h"
#include "store/sql_fleet_queries.h"
#include "support/fresh_database.h"
#include "support/sample_records.h"
#include "workstation/model_catalogue.h"

namespace pralix::desk::test {
namespace {

// The fill's printer total. The tests compare the printers read back against this number.
constexpr int kPrinters = 30;
// The fill's record total, spread across the kPrinters printers.
constexpr int kRecords = 450;

// endMs is fixed, so a fleet depends only on its seed and never on when the test runs.
fill::FleetShape SmallFleet(quint64 seed) {
  fill::FleetShape shape;
  shape.seed = seed;
  shape.printers = kPrinters;
  shape.records = kRecords;
  shape.endMs = QDateTime(QDate(2026, 12, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
  return shape;
}

// Writes the generated fleet straight into the database behind the URL, ignoring the progress
// callback. As the first test shows, it throws StoreFailure when the database already holds
// records.
void Fill(const FreshDatabase& database, const fill::FleetShape& shape) {
  QString error;
  fill::SqlFleetSink sink(*ParseDatabaseUrl(database.url(), &error));
  fill::FillFleet(shape, sink, [](double) {});
}

// Every record, in the order they arrived.
std::vector<DiagRecord> AllRecords(DeskStore& store) {
  // Gathers every printer's history, then sorts by receivedAtMs. The stable sort keeps each
  // printer's own order among records with the same receive time.
  std::vector<DiagRecord> records;
  for (const PrinterSummary& printer : store.printers())
    for (DiagRecord& record : store.recordsOf(printer.values[kIbfm])) records.push_back(std::move(record));
  std::stable_sort(records.begin(), records.end(),
                   [](const DiagRecord& a, const DiagRecord& b) { return a.receivedAtMs < b.receivedAtMs; });
  return records;
}

// Compares only the fields listed here: the values, tool version, first and last times, record
// count, each findings field, and the forecast. Fields not listed, such as dealer, are not
// checked.
bool SamePrinter(const PrinterSummary& a, const PrinterSummary& b) {
  const PrinterFindings& f = a.findings;
  const PrinterFindings& g = b.findings;
  return a.values == b.values && a.toolVersion == b.toolVersion && a.firstSeenMs == b.firstSeenMs &&
         a.lastSeenMs == b.lastSeenMs && a.recordCount == b.recordCount && f.freeDailyReports == g.freeDailyReports &&
         f.articles == g.articles && f.clockMinutes == g.clockMinutes && f.count() == g.count() &&
         f.freeDailyReportsLow == g.freeDailyReportsLow && f.articlesHigh == g.articlesHigh &&
         f.serialUnknown == g.serialUnknown && f.clockOff == g.clockOff && f.firmwareUnknown == g.firmwareUnknown &&
         a.forecast == b.forecast;
}

class DeskFill : public ::testing::TestWithParam<DatabaseKind> {};

// Replaying the filled records through the desk's own store must yield the same printer summaries
// that the fill wrote directly.
TEST_P(DeskFill, PrintersAreWhatTheDesksStoreMakesOfTheSameRecords) {
  FreshDatabase filled(GetParam());
  SKIP_WITHOUT(filled);
  Fill(filled, SmallFleet(5));
  const std::unique_ptr<DeskStore> store = filled.open();
  const std::vector<DiagRecord> records = AllRecords(*store);
  // Both the gathered records and the store's own count must come to exactly kRecords.
  ASSERT_EQ(records.size(), size_t(kRecords));
  ASSERT_EQ(store->recordCount(), kRecords);

  // Same kind as filled, which has already passed SKIP_WITHOUT.
  FreshDatabase replayed(GetParam());
  const std::unique_ptr<DeskStore> desk = replayed.open();
  // The records go in arrival order, as ingest would have received them.
  desk->store(records);
  const std::vector<PrinterSummary> expected = desk->printers();
  const std::vector<PrinterSummary> actual = store->printers();
  ASSERT_EQ(actual.size(), size_t(kPrinters));
  ASSERT_EQ(actual.size(), expected.size());
  // The comparison is index by index, so both printers() lists must come in the same order for
  // matching printers.
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_TRUE(SamePrinter(actual[i], expected[i])) << actual[i].values[kIbfm].toStdString();
  // The forecast's days too, which most of a made-up fleet has.
  EXPECT_GT(std::count_if(actual.begin(), actual.end(), [](const PrinterSummary& p) { return p.forecast.runsOutOn.has_value(); }),
            kPrinters / 2);

  // The desk's next record takes the id after the filled ones, and the fill
  // refuses a database that holds records.
  EXPECT_EQ(store->store({SampleRecord(QStringLiteral("AG123456"), 1, QStringLiteral("after-the-fill"), 1)}).front(),
            StoreOutcome::Stored);
  // Another seed into a database that already holds records must throw. The count check below
  // shows that the refused fill wrote nothing.
  EXPECT_THROW(Fill(filled, SmallFleet(6)), StoreFailure);
  EXPECT_EQ(store->recordCount(), kRecords + 1);
}

// With dealers, each holds its turn of the fleet, written where the desk
// keeps an assignment (printer_dealers, and printers.dealer beside it), so
// that the desk's own queries read a dealer's share.
TEST_P(DeskFill, DealersHoldEvenSharesWhereTheDeskReadsThem) {
  FreshDatabase filled(GetParam());
  SKIP_WITHOUT(filled);
  fill::FleetShape shape = SmallFleet(5);
  // Four dealers over kPrinters printers, given out in turn.
  shape.dealers = 4;
  Fill(filled, shape);
  QString error;
  const DatabaseUrl url = *ParseDatabaseUrl(filled.url(), &error);
  const SqlConnection connection(url, *DialectFor(url.kind));
  // Returns each row's first two columns joined by a space.
  const auto rows = [&](const char* sql) {
    QSqlQuery query(connection.database());
    EXPECT_TRUE(query.exec(QLatin1String(sql))) << sql;
    QStringList rows;
    while (query.next()) rows += query.value(0).toString() + u' ' + query.value(1).toString();
    return rows;
  };
  // Codes are D plus a three-digit number, and the name is built from the code.
  EXPECT_EQ(rows("SELECT code, name FROM dealers ORDER BY code"),
            QStringList({"D001 Servis D001", "D002 Servis D002", "D003 Servis D003", "D004 Servis D004"}));
  // 30 printers in turn: 8, 8, 7, 7.
  EXPECT_EQ(rows("SELECT dealer, COUNT(*) FROM printers GROUP BY dealer ORDER BY dealer"),
            QStringList({"D001 8", "D002 8", "D003 7", "D004 7"}));
  // The join matches only rows where printer_dealers and printers.dealer agree, so a count of 30
  // means every printer's two rows are in step.
  EXPECT_EQ(rows("SELECT COUNT(*), MIN(source) FROM printer_dealers d JOIN printers p ON p.ibfm = d.ibfm AND p.dealer = d.dealer"),
            QStringList({"30 assigned"}));

  // Goes through the desk's own query layer, not raw SQL, so the check covers what a dealer-scoped
  // user would see.
  SqlFleetQueries queries(DialectFor(url.kind), std::make_unique<SqlConnection>(url, *DialectFor(url.kind)));
  const AccessScope ofD003 = AccessScope::ofDealer(Role::Technician, QStringLiteral("D003"));
  // Handing out 30 printers in turn over 4 dealers gives 8, 8, 7, 7, so the third dealer, D003,
  // gets 7.
  EXPECT_EQ(queries.countMatching(ofD003, FleetFilter(), shape.endMs), 7);
  for (const PrinterSummary& printer : queries.printers(ofD003, FleetFilter(), shape.endMs, 0, 100))
    EXPECT_EQ(printer.dealer, QStringLiteral("D003"));
  // No printer is left without a dealer when the fill is given dealers.
  EXPECT_EQ(queries.counts(AccessScope::admin(), shape.endMs).unassigned, 0);
}

TEST(DeskFillOptions, DealersAreOneToNinetyNineThousandNineHundredNinetyNine) {
  const struct {
    const char* value;
    int dealers;  // -1: refused
  } cases[] = {{"200", 200}, {"1", 1}, {"99999", 99999}, {"0", -1}, {"100000", -1}, {"x", -1}, {"-3", -1}};
  for (const auto& c : cases) {
    QString error;
    // --database is given in every case, so only --dealers decides whether the options are
    // accepted.
    const std::optional<fill::FillOptions> options = fill::ParseFillOptions(
        {QStringLiteral("--database"), QStringLiteral("sqlite:/tmp/x"), QStringLiteral("--dealers"), QLatin1String(c.value)}, &error);
    EXPECT_EQ(options ? options->shape.dealers : -1, c.dealers) << c.value << ": " << error.toStdString();
  }
  // Codes use three digits up to 999. D1000 just grows a digit, and each code still passes
  // IsDealerCode.
  EXPECT_EQ(fill::DealerCodes(3), QStringList({"D001", "D002", "D003"}));
  EXPECT_EQ(fill::DealerCodes(1000).last(), QStringLiteral("D1000"));
  for (const QString& code : fill::DealerCodes(1000)) ASSERT_TRUE(IsDealerCode(code)) << code.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Databases, DeskFill, ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql), KindName);

// A filled PostgreSQL database is as a desk's after months of autovacuum:
// vacuumed and analysed, so its reads plan as they will in use.
TEST(DeskFillPostgresql, LeavesItsTablesVacuumedAndAnalysed) {
  // PostgreSQL only: it reads the pg_stat_user_tables columns that a manual VACUUM and ANALYZE
  // set.
  FreshDatabase filled(DatabaseKind::Postgresql);
  SKIP_WITHOUT(filled);
  Fill(filled, SmallFleet(5));
  QString error;
  const DatabaseUrl url = *ParseDatabaseUrl(filled.url(), &error);
  const SqlConnection connection(url, *DialectFor(url.kind));
  QSqlQuery tables(connection.database());
  // last_vacuum and last_analyze are set by explicit VACUUM and ANALYZE, not by autovacuum, so
  // both tables must have been processed by the fill itself.
  ASSERT_TRUE(tables.exec(QStringLiteral("SELECT relname FROM pg_stat_user_tables WHERE relname IN ('records', 'printers')"
                                         " AND last_vacuum IS NOT NULL AND last_analyze IS NOT NULL ORDER BY relname")));
  std::string names;
  while (tables.next()) names += tables.value(0).toString().toStdString() + ' ';
  // The ORDER BY relname makes the expected string "printers records ".
  EXPECT_EQ(names, "printers records ");
}

TEST(DeskFillFleet, OneSeedGivesOneFleetOfPlausibleHistories) {
  // SQLite only. Two fills share a seed and a third uses another seed.
  FreshDatabase first(DatabaseKind::Sqlite), again(DatabaseKind::Sqlite), other(DatabaseKind::Sqlite);
  Fill(first, SmallFleet(5));
  Fill(again, SmallFleet(5));
  Fill(other, SmallFleet(6));
  const std::vector<DiagRecord> a = AllRecords(*first.open()), b = AllRecords(*again.open()), c = AllRecords(*other.open());
  ASSERT_EQ(a.size(), b.size());
  bool same = true;
  // Pairs records by position, which relies on AllRecords returning them in the same order for the
  // same seed.
  for (size_t i = 0; i < a.size(); ++i)
    same = same && a[i].idempotencyKey == b[i].idempotencyKey && a[i].rawBody == b[i].rawBody &&
           a[i].receivedAtMs == b[i].receivedAtMs && a[i].testedAtMs == b[i].testedAtMs &&
           a[i].clientAddress == b[i].clientAddress && a[i].toolVersion == b[i].toolVersion;
  EXPECT_TRUE(same);
  // Only the first bodies are compared. One difference is enough to show that the seed changes the
  // fleet.
  EXPECT_NE(a.front().rawBody, c.front().rawBody);

  QStringList codes;
  for (const ModelEntry& model : ModelCatalogue) codes += QLatin1String(model.code);
  // The IBFM must be a model code from ModelCatalogue followed by six digits.
  const QRegularExpression ibfm(QStringLiteral("^(%1)\\d{6}$").arg(codes.join(u'|')));
  const QRegularExpression pib(QStringLiteral("^\\d{9}$"));
  const QRegularExpression port(QStringLiteral("^COM[1-4]/(Ser|USB|VCP|Pro)$"));
  // The idempotency key must match the lowercase version-4 UUID layout.
  const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  const std::unique_ptr<DeskStore> store = first.open();
  for (const PrinterSummary& printer : store->printers()) {
    const std::vector<DiagRecord> history = store->recordsOf(printer.values[kIbfm]);
    // 3000 is the ceiling for the first record's value. After that, each record must not exceed
    // the one before it.
    int lastFree = 3000;
    for (const DiagRecord& record : history) {
      const DiagValues& v = record.values;
      const std::string at = (v[kIbfm] + u' ' + record.idempotencyKey).toStdString();
      EXPECT_TRUE(ibfm.match(v[kIbfm]).hasMatch() && pib.match(v[kPib]).hasMatch() && port.match(v[kCp]).hasMatch()) << at;
      EXPECT_TRUE(uuid.match(record.idempotencyKey).hasMatch()) << at;
      EXPECT_EQ(HeaderLines(v[kH6l]).size(), 6) << at;
      // The stored raw body must decode back to exactly the stored values, so fill never writes
      // values that its body does not carry.
      const DiagDataFormDecoding decoded = DecodeDiagDataForm(record.rawBody);
      EXPECT_TRUE(decoded.ok() && decoded.values == v) << at;
      // The value under kBpdi must stay at or above zero and never rise through a printer's
      // history, in arrival order.
      const int free = v[kBpdi].toInt();
      EXPECT_TRUE(free >= 0 && free <= lastFree) << at << " free Z " << free << " after " << lastFree;
      lastFree = free;
    }
  }
}

}  // namespace
}  // namespace pralix::desk::test
