// Each printer's forecast kept in its row, on real SQLite files and the
// real PostgreSQL cluster: written in each record's transaction from the
// printer's records as they then stand, and filled by the migration for
// printers stored before the columns were there.

#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>

#include "store/database_url.h"
#include "store/migrations.h"
#include "store/printer_row.h"
#include "store/schema_migrator.h"
#include "store/sql_connection.h"
#include "store/work_list_migration.h"
#include "support/fresh_database.h"
#include "support/sample_records.h"

namespace pralix::desk::test {
namespace {

constexpr qint64 kDay = 24LL * 60 * 60 * 1000;
constexpr qint64 kT0 = 1796803200000;  // 2026-12-09T08:00:00Z

// A test of the printer on day `day` (from kT0) with that many free Z.
DiagRecord Tested(const char* ibfm, double day, const char* freeZ, qint64 arrivedMs = 0) {
  const qint64 at = kT0 + qint64(day * kDay);
  DiagRecord record = SampleRecord(QLatin1String(ibfm), 0, QString(), arrivedMs ? arrivedMs : at, at);
  record.values[kBpdi] = QLatin1String(freeZ);
  record.rawBody = BodyOf(record.values);
  return record;
}

struct Expected {
  const char* ibfm;
  std::optional<QString> freeZ45On;
  std::optional<QString> runsOutOn;
};

class ForecastStoreTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  // The days each printer's row holds.
  void ExpectDays(const std::vector<Expected>& expected, const char* when) {
    const std::vector<PrinterSummary> printers = database_.open()->printers();
    for (const Expected& e : expected) {
      const auto printer = std::find_if(printers.begin(), printers.end(),
                                        [&](const PrinterSummary& p) { return p.values[kIbfm] == QLatin1String(e.ibfm); });
      ASSERT_NE(printer, printers.end()) << e.ibfm;
      EXPECT_EQ(printer->forecast.freeZ45On, e.freeZ45On) << e.ibfm << ", " << when;
      EXPECT_EQ(printer->forecast.runsOutOn, e.runsOutOn) << e.ibfm << ", " << when;
    }
  }

  FreshDatabase database_{GetParam()};
};

const std::optional<QString> kNone;

TEST_P(ForecastStoreTest, EachRecordLeavesItsPrintersForecastInTheRow) {
  SKIP_WITHOUT(database_);
  const auto store = database_.open();
  // One Z a day, from 130 thirty days ago to 100 today: 45 in 55 days, 0 in 100.
  store->store({Tested("AGFALL", -30, "130"), Tested("AGFALL", -20, "120")});
  store->store({Tested("AGFALL", 0, "100")});
  store->store({Tested("AGFLAT", -30, "500"), Tested("AGFLAT", -10, "500"), Tested("AGFLAT", 0, "500")});
  // Two days apart, and one test alone: too few for a pace.
  store->store({Tested("AGFEW", -2, "300"), Tested("AGFEW", 0, "290"), Tested("AGONE", 0, "44")});
  // Unreadable counts are left out, a test older than 90 days before the newest too.
  store->store({Tested("AGODD", -120, "5000"), Tested("AGODD", -30, "130"), Tested("AGODD", -25, "?"),
                Tested("AGODD", 0, "100"), Tested("AGODD", 0.5, "")});
  ExpectDays({{"AGFALL", "2027-02-02", "2027-03-19"},
              {"AGFLAT", kNone, kNone},
              {"AGFEW", kNone, kNone},
              {"AGONE", kNone, kNone},
              {"AGODD", "2027-02-02", "2027-03-19"}},
             "as stored");

  // A test from ten days ago arrives late, below the line: the line is
  // fitted again and both days move, though the row's values stay today's.
  store->store({Tested("AGFALL", -10, "95", kT0 + kDay)});
  // One older than the window changes nothing; a fiscal memory replaced
  // (free Z up again) leaves no falling line, and the days go.
  store->store({Tested("AGFALL", -100, "5000", kT0 + kDay), Tested("AGODD", 1, "900")});
  ExpectDays({{"AGFALL", "2027-01-20", "2027-03-01"}, {"AGODD", kNone, kNone}}, "after late and new tests");
  EXPECT_EQ(store->printers().front().values[kBpdi], QStringLiteral("100"));  // AGFALL's newest test still
}

// The rows of a database written before the forecast's columns, as that
// desk wrote them: each record, then each printer's row from its records.
void StoreAsBefore(const SqlConnection& connection, const std::vector<DiagRecord>& records) {
  for (const DiagRecord& record : records) {
    QSqlQuery insert(connection.database());
    Prepare(insert, QStringLiteral("INSERT INTO records (received_at, tested_at, seen_at, client_address, raw_body,"
                                   " ibfm, pib, fw, jx, tg, bpdi, plu, cp, diff, h6l)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    insert.addBindValue(qlonglong(record.receivedAtMs));
    insert.addBindValue(NumberOrNull(record.testedAtMs));
    insert.addBindValue(qlonglong(record.countedAtMs()));
    insert.addBindValue(record.clientAddress);
    insert.addBindValue(record.rawBody);
    for (const QString& value : record.values) insert.addBindValue(value);
    Execute(insert);
  }
  connection.execute(QStringLiteral(
      "INSERT INTO printers (ibfm, pib, fw, jx, tg, bpdi, plu, cp, diff, h6l, last_record_id, last_tested_at,"
      " last_received_at, client_address, first_seen, last_seen, record_count, free_daily_reports_low, articles_high,"
      " serial_unknown, clock_off, firmware_unknown, findings)"
      " SELECT ibfm, pib, fw, jx, tg, bpdi, plu, cp, diff, h6l, id, tested_at, received_at, client_address, seen_at,"
      " seen_at, (SELECT COUNT(*) FROM records AS counted WHERE counted.ibfm = records.ibfm), 0, 0, 0, 0, 0, 0"
      " FROM records WHERE id IN (SELECT MIN(id) FROM records GROUP BY ibfm)"));
  QSqlQuery ibfms(connection.database());
  Prepare(ibfms, QStringLiteral("SELECT ibfm FROM printers"));
  Execute(ibfms);
  QStringList all;
  while (ibfms.next()) all += ibfms.value(0).toString();
  for (const QString& ibfm : all) RebuildPrinterRow(connection, ibfm);
}

TEST_P(ForecastStoreTest, TheMigrationFillsThePrintersStoredBeforeIt) {
  SKIP_WITHOUT(database_);
  QString error;
  const DatabaseUrl url = *ParseDatabaseUrl(database_.url(), &error);
  const auto dialect = DialectFor(url.kind);
  {
    const SqlConnection connection(url, *dialect);
    std::vector<Migration> before;
    for (const Migration& migration : DeskMigrations())
      if (migration.version < WorkListForecast().version) before.push_back(migration);
    MigrateSchema(connection, *dialect, before, kT0);
    StoreAsBefore(connection, {Tested("AGFALL", -30, "130"), Tested("AGFALL", 0, "100"), Tested("AGFALL", -20, "120"),
                               Tested("AGFLAT", -30, "500"), Tested("AGFLAT", 0, "500"), Tested("AGONE", 0, "44")});
  }
  database_.open();  // migrates
  ExpectDays({{"AGFALL", "2027-02-02", "2027-03-19"}, {"AGFLAT", kNone, kNone}, {"AGONE", kNone, kNone}}, "migrated");
  // And the next record goes on from there.
  database_.open()->store({Tested("AGFALL", -10, "95", kT0 + kDay)});
  ExpectDays({{"AGFALL", "2027-01-20", "2027-03-01"}}, "after a late test");
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, ForecastStoreTest,
                         ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql), KindName);

}  // namespace
}  // namespace pralix::desk::test
