// pralix-desk's ingest: DiagData records per second and their latency, over
// real HTTP on loopback against the real pralix-desk, on an SQLite file on
// the disk (WAL, synchronous=FULL) and on a PostgreSQL cluster of its own
// with fsync on, beside the floor measured in the same run: the desk's own
// store in this process, one record per transaction, no HTTP and no thread.
//
// BM_DeskIngest/db: 5 rounds (or PRALIX_BENCH_ROUNDS) of [floor, 1, 8, 64
// clients], each on a fresh database, interleaved so that the machine's
// load hits all alike.  The
// counters are medians over the rounds; a ratio is the median of each
// round's own ratio (the two measured a few seconds apart):
//   floor_rps                  records per second of the bare store loop
//   cN_rps                     records per second, N keep-alive clients in a closed loop
//   cN_x_floor                 cN_rps / floor_rps (targets: c1 >= 0.8, c64 > 1)
//   cN_p50_ms, cN_p99_ms       latency of one POST, sent to answered
//   floor_p50_ms, floor_p99_ms one store() call; *_max_ms the slowest
// With PRALIX_DESK_BASELINE_BIN (an older build of the desk, see
// scripts/lib/desk_baseline.sh) each client count is measured on both desks
// in the same round, the order alternating from round to round; the
// baseline's counters are named old_cN_*, and cN_new_per_old is the median
// of each round's own ratio of the two.
// BM_DeskOpenLoop200/db: 200 records a second on a schedule for 10 s (after
// 1 s of warm-up), latency from the time each was due (target p99 <= 50 ms);
// beside it the bare store on the same schedule in this process (floor_*),
// which shows what the disk alone does to a schedule: a commit that stalls
// holds up every record due behind it, in both.

#include <benchmark/benchmark.h>
#include <sys/statfs.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "desk_load/desk_programs.h"
#include "desk_load/http_load.h"
#include "desk_load/ingest_source.h"
#include "desk_load/store_floor.h"
#include "support/desk_process.h"
#include "support/postgres_cluster.h"

namespace pralix::bench {
namespace {

using desk::test::PostgresCluster;

constexpr double kWarmupSeconds = 0.3;
constexpr double kWindowSeconds = 2.0;
constexpr int kRounds = 5;  // PRALIX_BENCH_ROUNDS sets another number
constexpr double kOfferedPerSecond = 200;
constexpr double kOpenWarmupSeconds = 1.0;
constexpr double kOpenSeconds = 10.0;
constexpr int kClientCounts[] = {1, 8, 64};

enum class Database { Sqlite, Postgresql };

const char* FileSystemOf(const QString& folder) {
  struct statfs info {};
  if (statfs(QFile::encodeName(folder).constData(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794C7630: return "overlayfs";
    default: return "other";
  }
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// What the benchmarks share: the places databases are made and the
// numbering of records, so that every key is new.
class IngestRig {
 public:
  IngestRig() : sqliteFolder_(QCoreApplication::applicationDirPath() + QStringLiteral("/desk-ingest-XXXXXX")) {
    cluster_.SetUp();
  }
  ~IngestRig() { cluster_.TearDown(); }

  bool has(Database db) const { return db == Database::Sqlite || cluster_.running(); }
  QString whyNot() const { return cluster_.whyNot(); }
  QString where(Database db) const {
    if (db == Database::Sqlite) return QStringLiteral("SQLite file on ") + QLatin1String(FileSystemOf(sqliteFolder_.path()));
    return QStringLiteral("PostgreSQL, fsync on, data on ") + QLatin1String(FileSystemOf(cluster_.folder()));
  }

  QString freshDatabase(Database db) {
    if (db == Database::Postgresql) return cluster_.createDatabase();
    return QStringLiteral("sqlite:%1/desk-%2.sqlite").arg(sqliteFolder_.path()).arg(++files_);
  }

  IngestSource& source() { return source_; }

 private:
  QTemporaryDir sqliteFolder_;  // on the disk the build is on: durability is the point
  PostgresCluster cluster_{PostgresCluster::Durability::FsyncOn};
  int files_ = 0;
  IngestSource source_;
};

struct Series {
  std::vector<double> rps, p50, p99, max;
  int failed = 0;
  void add(const LoadOutcome& o) {
    rps.push_back(o.perSecond());
    p50.push_back(o.quantileMs(0.5));
    p99.push_back(o.quantileMs(0.99));
    max.push_back(o.quantileMs(1.0));
    failed += o.failed;
  }
};

int Rounds() {
  bool ok = false;
  const int rounds = qEnvironmentVariableIntValue("PRALIX_BENCH_ROUNDS", &ok);
  return ok && rounds > 0 ? rounds : kRounds;
}

// Median of each round's own a[r] / b[r].
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (size_t r = 0; r < std::min(a.size(), b.size()); ++r)
    if (b[r] > 0) ratios.push_back(a[r] / b[r]);
  return Median(ratios);
}

void BM_DeskIngest(benchmark::State& state, IngestRig& rig, Database db, const std::vector<DeskProgram>& desks) {
  if (!rig.has(db)) return state.SkipWithError(qPrintable(rig.whyNot()));
  Series floor;
  // ingest[d][c]: desks[d] under kClientCounts[c] clients.
  std::vector<std::vector<Series>> ingest(desks.size(), std::vector<Series>(std::size(kClientCounts)));
  for (auto _ : state) {
    for (int round = 0; round < Rounds(); ++round) {
      floor.add(MeasureStoreFloor(rig.source(), rig.freshDatabase(db), kWarmupSeconds, kWindowSeconds));
      for (size_t c = 0; c < std::size(kClientCounts); ++c) {
        for (const size_t d : InterleavedOrder(desks.size(), round)) {
          desk::test::DeskServer server(rig.freshDatabase(db), {}, desks[d].path);
          if (!server.ok()) return state.SkipWithError(server.error().constData());
          ingest[d][c].add(RunClosedLoop(server.port(), kClientCounts[c], [&rig] { return rig.source().nextRequest(); },
                                         kWarmupSeconds, kWindowSeconds));
        }
      }
      std::printf("  round %d: floor %.0f/s", round + 1, floor.rps.back());
      for (size_t c = 0; c < std::size(kClientCounts); ++c) {
        std::printf(", %d client(s)", kClientCounts[c]);
        for (size_t d = 0; d < desks.size(); ++d) std::printf(" %s %.0f/s", desks[d].label, ingest[d][c].rps.back());
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  state.counters["floor_rps"] = Median(floor.rps);
  state.counters["floor_p50_ms"] = Median(floor.p50);
  state.counters["floor_p99_ms"] = Median(floor.p99);
  state.counters["floor_max_ms"] = Median(floor.max);
  int failed = 0;
  std::printf("  %s, medians of %zu rounds: floor %.0f/s (p50 %.2f ms, p99 %.2f ms)\n", qPrintable(rig.where(db)),
              floor.rps.size(), Median(floor.rps), Median(floor.p50), Median(floor.p99));
  std::printf("  %-8s %-4s %9s %9s %9s %9s %10s\n", "clients", "desk", "rec/s", "x floor", "p50 ms", "p99 ms", "new / old");
  for (size_t c = 0; c < std::size(kClientCounts); ++c) {
    for (size_t d = 0; d < desks.size(); ++d) {
      // This build's desk keeps the counters' old names; the baseline's have "old_" before them.
      const std::string name = (d == 0 ? "c" : std::string(desks[d].label) + "_c") + std::to_string(kClientCounts[c]);
      const Series& series = ingest[d][c];
      state.counters[name + "_rps"] = Median(series.rps);
      state.counters[name + "_x_floor"] = MedianRatio(series.rps, floor.rps);
      state.counters[name + "_p50_ms"] = Median(series.p50);
      state.counters[name + "_p99_ms"] = Median(series.p99);
      state.counters[name + "_max_ms"] = Median(series.max);
      failed += series.failed;
      std::printf("  %-8d %-4s %9.0f %9.2f %9.2f %9.2f", kClientCounts[c], desks[d].label, Median(series.rps),
                  MedianRatio(series.rps, floor.rps), Median(series.p50), Median(series.p99));
      if (d == 1) std::printf(" %10.2f", MedianRatio(ingest[0][c].rps, series.rps));
      std::printf("\n");
    }
    if (desks.size() > 1)
      state.counters["c" + std::to_string(kClientCounts[c]) + "_new_per_old"] = MedianRatio(ingest[0][c].rps, ingest[1][c].rps);
  }
  std::fflush(stdout);
  state.counters["failed"] = failed;
  state.SetLabel(rig.where(db).toStdString());
}

void BM_DeskOpenLoop200(benchmark::State& state, IngestRig& rig, Database db, const std::vector<DeskProgram>& desks) {
  if (!rig.has(db)) return state.SkipWithError(qPrintable(rig.whyNot()));
  for (auto _ : state) {
    const LoadOutcome floor =
        MeasureStoreFloorOnSchedule(rig.source(), rig.freshDatabase(db), kOfferedPerSecond, kOpenWarmupSeconds, kOpenSeconds);
    int failed = 0;
    for (size_t d = 0; d < desks.size(); ++d) {
      desk::test::DeskServer server(rig.freshDatabase(db), {}, desks[d].path);
      if (!server.ok()) return state.SkipWithError(server.error().constData());
      const LoadOutcome o = RunOpenLoop(server.port(), kOfferedPerSecond, 64, [&rig] { return rig.source().nextRequest(); },
                                        kOpenWarmupSeconds, kOpenSeconds);
      const std::string prefix = d == 0 ? "" : std::string(desks[d].label) + "_";
      state.counters[prefix + "rps"] = o.perSecond();
      state.counters[prefix + "p50_ms"] = o.quantileMs(0.5);
      state.counters[prefix + "p99_ms"] = o.quantileMs(0.99);
      state.counters[prefix + "max_ms"] = o.quantileMs(1.0);
      failed += o.failed;
      std::printf("  %s desk, %.0f records/s on a schedule: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", desks[d].label,
                  kOfferedPerSecond, o.quantileMs(0.5), o.quantileMs(0.99), o.quantileMs(1.0));
    }
    std::fflush(stdout);
    state.counters["failed"] = failed;
    state.counters["floor_p50_ms"] = floor.quantileMs(0.5);
    state.counters["floor_p99_ms"] = floor.quantileMs(0.99);
    state.counters["floor_max_ms"] = floor.quantileMs(1.0);
  }
  state.SetLabel(rig.where(db).toStdString());
}

}  // namespace
}  // namespace pralix::bench

int main(int argc, char** argv) {
  using namespace pralix::bench;
  QCoreApplication application(argc, argv);  // Qt SQL loads its drivers through it
  benchmark::Initialize(&argc, argv);
  IngestRig rig;
  const std::vector<DeskProgram> desks = DeskPrograms();
  for (const auto& [name, db] : {std::pair{"sqlite", Database::Sqlite}, std::pair{"postgresql", Database::Postgresql}}) {
    benchmark::RegisterBenchmark((std::string("BM_DeskIngest/") + name).c_str(), BM_DeskIngest, std::ref(rig), db, std::cref(desks))
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark((std::string("BM_DeskOpenLoop200/") + name).c_str(), BM_DeskOpenLoop200, std::ref(rig), db, std::cref(desks))
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
