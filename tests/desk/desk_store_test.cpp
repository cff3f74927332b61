// The store on real SQLite files and a real PostgreSQL cluster alike.

#include <QSqlQuery>
#include <gtest/gtest.h>

#include "store/counted_test_times.h"
#include "store/database_url.h"
#include "store/migrations.h"
#include "store/printer_row.h"
#include "store/schema_migrator.h"
#include "store/sql_connection.h"
#include "store/sql_desk_store.h"
#include "support/fresh_database.h"
#include "support/sample_records.h"

namespace pralix::desk::test {
namespace {

constexpr qint64 kDay = 24 * 60 * 60 * 1000;
constexpr qint64 kT0 = 1796803200000;  // 2026-12-09T08:00:00Z

class DeskStoreTest : public ::testing::TestWithParam<DatabaseKind> {
 protected:
  FreshDatabase database_{GetParam()};
};

TEST_P(DeskStoreTest, KeepsTheBodyByteForByteAndEveryValue) {
  SKIP_WITHOUT(database_);
  DiagRecord record = SampleRecord(QStringLiteral("AG123456"), 1, QStringLiteral("key-1"), kT0, kT0 - kDay);
  record.values[kPib] = QString();
  record.values[kFw] = QString::fromUtf8("1.22SR+ š\r\n");
  record.rawBody = BodyOf(record.values);
  const auto store = database_.open();
  ASSERT_EQ(store->store({record}), std::vector<StoreOutcome>{StoreOutcome::Stored});

  const std::vector<DiagRecord> kept = database_.open()->recordsOf(QStringLiteral("AG123456"));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].rawBody, record.rawBody);
  EXPECT_EQ(kept[0].values, record.values);
  EXPECT_TRUE(kept[0].values[kPib].isEmpty());
  EXPECT_EQ(kept[0].receivedAtMs, kT0);
  EXPECT_EQ(kept[0].testedAtMs, kT0 - kDay);
  EXPECT_EQ(kept[0].idempotencyKey, QStringLiteral("key-1"));
  EXPECT_EQ(kept[0].toolVersion, QStringLiteral("10.2.350"));
  EXPECT_EQ(kept[0].clientAddress, QStringLiteral("192.0.2.7"));
}

TEST_P(DeskStoreTest, StoresEachIdempotencyKeyOnce) {
  SKIP_WITHOUT(database_);
  const DiagRecord first = SampleRecord(QStringLiteral("AG1"), 1, QStringLiteral("k"), kT0);
  DiagRecord resent = first;
  resent.receivedAtMs = kT0 + 1000;
  const DiagRecord otherBody = SampleRecord(QStringLiteral("AG1"), 2, QStringLiteral("k"), kT0);
  const DiagRecord withoutKey = SampleRecord(QStringLiteral("AG1"), 3, QString(), kT0);
  const auto store = database_.open();
  EXPECT_EQ(store->store({first, resent, otherBody, withoutKey, withoutKey}),
            (std::vector<StoreOutcome>{StoreOutcome::Stored, StoreOutcome::AlreadyStored, StoreOutcome::KeyConflict,
                                       StoreOutcome::Stored, StoreOutcome::Stored}));
  EXPECT_EQ(store->store({resent}), std::vector<StoreOutcome>{StoreOutcome::AlreadyStored});
  EXPECT_EQ(store->store({otherBody}), std::vector<StoreOutcome>{StoreOutcome::KeyConflict});
  EXPECT_EQ(store->recordCount(), 3);
  EXPECT_EQ(store->printers().at(0).recordCount, 3);
}

TEST_P(DeskStoreTest, APrinterShowsItsLatestTestEvenWhenAnOlderOneArrivesLate) {
  SKIP_WITHOUT(database_);
  const auto store = database_.open();
  DiagRecord second = SampleRecord(QStringLiteral("AG1"), 2, QString(), kT0, kT0 - 1 * kDay);
  second.values[kBpdi] = QStringLiteral("12");  // a finding
  // No test time: it stands at its arrival, the newest of all.
  const DiagRecord untimed = SampleRecord(QStringLiteral("AG1"), 3, QString(), kT0 + kDay);
  const DiagRecord resentOld = SampleRecord(QStringLiteral("AG1"), 1, QString(), kT0 + 2 * kDay, kT0 - 3 * kDay);
  store->store({second});
  store->store({untimed});
  store->store({resentOld});
  store->store({SampleRecord(QStringLiteral("AG10"), 0, QString(), kT0), SampleRecord(QStringLiteral("Ab"), 0, QString(), kT0)});

  const std::vector<PrinterSummary> printers = store->printers();
  ASSERT_EQ(printers.size(), 3u);
  // Byte order on both databases: "AG1" < "AG10" < "Ab".
  EXPECT_EQ(printers[0].values[kIbfm], QStringLiteral("AG1"));
  EXPECT_EQ(printers[1].values[kIbfm], QStringLiteral("AG10"));
  EXPECT_EQ(printers[2].values[kIbfm], QStringLiteral("Ab"));
  const PrinterSummary& printer = printers[0];
  EXPECT_EQ(printer.values, untimed.values);
  EXPECT_EQ(printer.firstSeenMs, kT0 - 3 * kDay);
  EXPECT_EQ(printer.lastSeenMs, kT0 + kDay);
  EXPECT_EQ(printer.recordCount, 3);
  EXPECT_EQ(printer.findings.freeDailyReports, 897);
  EXPECT_EQ(printer.findings.count(), 0);

  std::vector<int> order;
  for (const DiagRecord& record : store->recordsOf(QStringLiteral("AG1"))) order.push_back(900 - record.values[kBpdi].toInt());
  EXPECT_EQ(order, (std::vector<int>{1, 888, 3}));  // oldest test first; bpdi "12" is 900 - 888
  EXPECT_TRUE(store->recordsOf(QStringLiteral("AG")).empty());
}

TEST_P(DeskStoreTest, MigratesFromEmptyOnceAndOnlyWhatIsNew) {
  SKIP_WITHOUT(database_);
  QString error;
  const DatabaseUrl url = *ParseDatabaseUrl(database_.url(), &error);
  const auto dialect = DialectFor(url.kind);
  const SqlConnection connection(url, *dialect);
  std::vector<Migration> migrations = DeskMigrations();
  EXPECT_EQ(MigrateSchema(connection, *dialect, migrations, kT0), 0);
  EXPECT_EQ(MigrateSchema(connection, *dialect, migrations, kT0), LatestSchemaVersion());

  // A later migration runs alone on a database at the current version, and
  // the records stored before it stay.
  database_.open()->store({SampleRecord(QStringLiteral("AG1"), 0, QStringLiteral("k"), kT0)});
  migrations.push_back({LatestSchemaVersion() + 1, "notes", {QStringLiteral("CREATE TABLE notes (id {id}, body {blob})")}});
  EXPECT_EQ(MigrateSchema(connection, *dialect, migrations, kT0), LatestSchemaVersion());
  connection.execute(QStringLiteral("INSERT INTO notes (body) VALUES (NULL)"));
  QSqlQuery count(connection.database());
  ASSERT_TRUE(count.exec(QStringLiteral("SELECT COUNT(*) FROM records")) && count.next());
  EXPECT_EQ(count.value(0).toInt(), 1);

  // Now the database is newer than this desk: it refuses to start.
  try {
    database_.open();
    ADD_FAILURE() << "a newer schema was taken";
  } catch (const StoreFailure& failure) {
    EXPECT_TRUE(failure.message().contains(QStringLiteral("newer"))) << failure.what();
  }
}

// A database the desk filled before test times counted only up to the
// arrival: a forged 2099 time held printer AG1's row, and the genuine record
// after it could not take it.  The migration brings the forged record down
// to its arrival and picks AG1's latest again, its findings with it.
TEST_P(DeskStoreTest, TheMigrationCountsStoredTestTimesUpToTheirArrival) {
  SKIP_WITHOUT(database_);
  constexpr qint64 kHour = 60 * 60 * 1000;
  constexpr qint64 kForged = 4102444799000;  // 2099-12-31T23:59:59Z
  QString error;
  const DatabaseUrl url = *ParseDatabaseUrl(database_.url(), &error);
  const auto dialect = DialectFor(url.kind);
  const SqlConnection connection(url, *dialect);
  std::vector<Migration> before;
  for (const Migration& migration : DeskMigrations())
    if (migration.version < TestTimesCountUpToArrival().version) before.push_back(migration);
  MigrateSchema(connection, *dialect, before, kT0);

  DiagRecord genuine = SampleRecord(QStringLiteral("AG1"), 0, QString(), kT0, kT0 - 60000);
  DiagRecord forged = SampleRecord(QStringLiteral("AG1"), 897, QString(), kForged, kForged);  // bpdi 3: a finding
  forged.values[kPib] = QStringLiteral("666666666");
  forged.rawBody = BodyOf(forged.values);
  const DiagRecord later = SampleRecord(QStringLiteral("AG1"), 2, QString(), kT0 + 2 * kHour, kT0 + 2 * kHour - 60000);
  const DiagRecord other = SampleRecord(QStringLiteral("AG2"), 5, QString(), kT0, kT0 - kHour);
  // The rows as the old desk wrote them, in the old schema (today's store
  // writes columns that came later): each record ordered at its test time,
  // the forged one arrived at kT0 + 1 h and holding AG1's row.
  for (const DiagRecord& record : {genuine, forged, later, other}) {
    const qint64 arrived = record.testedAtMs == kForged ? kT0 + kHour : record.receivedAtMs;
    QSqlQuery insert(connection.database());
    Prepare(insert, QStringLiteral("INSERT INTO records (received_at, tested_at, seen_at, client_address, raw_body,"
                                   " ibfm, pib, fw, jx, tg, bpdi, plu, cp, diff, h6l)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    insert.addBindValue(qlonglong(arrived));
    insert.addBindValue(qlonglong(*record.testedAtMs));
    insert.addBindValue(qlonglong(*record.testedAtMs));
    insert.addBindValue(QStringLiteral("192.0.2.1"));
    insert.addBindValue(record.rawBody);
    for (const QString& value : record.values) insert.addBindValue(value);
    Execute(insert);
  }
  // One row a printer, then filled from its records as the store would.
  connection.execute(QStringLiteral(
      "INSERT INTO printers (ibfm, pib, fw, jx, tg, bpdi, plu, cp, diff, h6l, last_record_id, last_tested_at,"
      " last_received_at, client_address, first_seen, last_seen, record_count, free_daily_reports_low, articles_high,"
      " serial_unknown, clock_off, firmware_unknown, findings)"
      " SELECT ibfm, pib, fw, jx, tg, bpdi, plu, cp, diff, h6l, id, tested_at, received_at, client_address, seen_at,"
      " seen_at, (SELECT COUNT(*) FROM records AS counted WHERE counted.ibfm = records.ibfm), 0, 0, 0, 0, 0, 0"
      " FROM records WHERE id IN (SELECT MIN(id) FROM records GROUP BY ibfm)"));
  RebuildPrinterRow(connection, QStringLiteral("AG1"));
  RebuildPrinterRow(connection, QStringLiteral("AG2"));
  connection.execute(QStringLiteral("UPDATE printers SET pib = '666666666', last_seen = %1, last_received_at = %2"
                                    " WHERE ibfm = 'AG1'").arg(kForged).arg(kT0 + kHour));
  QSqlQuery pinned(connection.database());
  ASSERT_TRUE(pinned.exec(QStringLiteral("SELECT pib, last_seen FROM printers WHERE ibfm = 'AG1'")) && pinned.next());
  ASSERT_EQ(pinned.value(0).toString(), QStringLiteral("666666666"));
  ASSERT_EQ(pinned.value(1).toLongLong(), kForged);
  pinned.finish();

  const auto store = database_.open();  // migrates
  const std::vector<PrinterSummary> printers = store->printers();
  ASSERT_EQ(printers.size(), 2u);
  const PrinterSummary& printer = printers[0];
  EXPECT_EQ(printer.values, later.values);
  EXPECT_EQ(printer.firstSeenMs, kT0 - 60000);
  EXPECT_EQ(printer.lastSeenMs, kT0 + 2 * kHour - 60000);
  EXPECT_EQ(printer.recordCount, 3);
  EXPECT_EQ(printer.findings.freeDailyReports, 898);
  EXPECT_FALSE(printer.findings.freeDailyReportsLow);
  EXPECT_EQ(printers[1].values, other.values);
  EXPECT_EQ(printers[1].lastSeenMs, kT0 - kHour);

  // The forged record stays, its time as sent, ordered at its arrival.
  const std::vector<DiagRecord> records = store->recordsOf(QStringLiteral("AG1"));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].values, genuine.values);
  EXPECT_EQ(records[1].values, forged.values);
  EXPECT_EQ(records[1].testedAtMs, kForged);
  EXPECT_EQ(records[1].receivedAtMs, kT0 + kHour);
  EXPECT_EQ(records[2].values, later.values);
}

TEST_P(DeskStoreTest, AFailedTransactionStoresNothing) {
  SKIP_WITHOUT(database_);
  const auto store = database_.open();
  store->store({SampleRecord(QStringLiteral("AG1"), 0, QString(), kT0)});
  QString error;
  const DatabaseUrl url = *ParseDatabaseUrl(database_.url(), &error);
  const auto dialect = DialectFor(url.kind);
  // Another connection takes the printers table away: the record's insert
  // succeeds, the printer's update fails, and the insert is rolled back.
  SqlConnection(url, *dialect).execute(QStringLiteral("DROP TABLE printers"));
  EXPECT_THROW(store->store({SampleRecord(QStringLiteral("AG1"), 1, QString(), kT0)}), StoreFailure);
  EXPECT_EQ(store->recordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, DeskStoreTest, ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         KindName);

}  // namespace
}  // namespace pralix::desk::test
