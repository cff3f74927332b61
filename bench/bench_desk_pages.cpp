// pralix-desk's pages on a large fleet: by default 100 000 printers and
// 2 000 000 records made up by pralix-desk-fill, on an SQLite file and on a
// PostgreSQL cluster of its own (fsync on), each filled once and kept in
// the build (desk-fleet/<shape>/) for later runs.  The real pralix-desk
// serves them over loopback to one signed-in person clicking through, one
// request at a time on a keep-alive connection:
//   fleet first page        target p95 <= 100 ms
//   a finding's page, a search by serial, a sort by another column
//                           the first page's target, as a guide: (100 ms)
//   printer pages of the printers with the longest histories, in turn
//                           target p95 <= 50 ms
// and the same fleet seen by a technician of one dealer (the fleet spread
// over 200 dealers by pralix-desk-fill --dealers, the person's scope read
// through printers_by_dealer):
//   technician's first page target p95 <= 50 ms
//   technician's sorted page, search (50 ms) as a guide
//   technician's printer pages, the dealer's longest histories
//                           target p95 <= 50 ms
// and then the whole fleet's CSV, streamed: its size and time, and the
// desk's peak memory (VmHWM) after starting, after the pages, and over the
// CSV alone (the peak set back to the resident set just before it), which
// shows whether the file is held in memory.  The peak is set back before
// the pages too: starting and signing in hash a password with 64 MiB.
//
// Smaller fleets for a quick run: --printers N --records M (or the
// environment's PRALIX_BENCH_PRINTERS and PRALIX_BENCH_RECORDS, which reach
// it through scripts/bench); --dealers K or PRALIX_BENCH_DEALERS (default
// 200; the technician is D001's); PRALIX_BENCH_PAGE_REQUESTS sets how many
// requests each page is timed over (default 200, after 20 not counted);
// PRALIX_DESK_FLEET_CACHE moves the kept databases.
//
// With PRALIX_DESK_BASELINE_BIN (an older build of the desk, see
// scripts/lib/desk_baseline.sh) the old desk serves the same fleet in its
// own schema (desk_load/baseline_fleet.h) beside this build's, both running at once,
// and each page is timed on both in five turns each, the order alternating;
// the table adds the old desk's p50 / p95 and the ratios new / old.  The
// old desk knows no dealers: its rows for the technician are its unscoped
// page, so their ratio is the scoped page's to today's unscoped one.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "desk_load/baseline_fleet.h"
#include "desk_load/desk_programs.h"
#include "desk_load/filled_fleet.h"
#include "desk_load/kept_postgres_cluster.h"
#include "desk_load/page_timing.h"
#include "desk_load/process_memory.h"
#include "support/dealer_rows.h"
#include "support/desk_process.h"
#include "support/desk_session.h"
#include "support/raw_http.h"

namespace pralix::bench {
namespace {

using desk::test::Headers;

constexpr int kWarmup = 20;
constexpr int kChunks = 5;        // turns each desk takes at a page
constexpr int kChunkWarmup = 2;   // a later turn's first answers, on its new connection
constexpr int kPrintersTimed = 100;  // printer pages, the longest histories first
constexpr double kFleetTargetMs = 100;
constexpr double kPrinterTargetMs = 50;
constexpr double kTechnicianTargetMs = 50;
constexpr int kDealers = 200;
constexpr char kTechniciansDealer[] = "D001";

enum class Database { Sqlite, Postgresql };

struct BenchOptions {
  FleetSize size;
  int requests = 200;
  QString cacheFolder;
  std::vector<DeskProgram> desks;  // this build's first, then the baseline if any
};

QString LoadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

double Mib(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

// The printers a page links to, in its order, each once.
std::vector<QByteArray> PrinterLinks(const QByteArray& html) {
  static const QRegularExpression link(QStringLiteral("href=\"/printers/([A-Za-z0-9%-]+)\""));
  std::vector<QByteArray> ibfms;
  QSet<QString> seen;
  for (auto it = link.globalMatch(QString::fromUtf8(html)); it.hasNext();) {
    const QString ibfm = it.next().captured(1);
    if (!seen.contains(ibfm)) seen.insert(ibfm), ibfms.push_back(ibfm.toUtf8());
  }
  return ibfms;
}

// The pages timed: their paths (taken in turn) and the target for p95,
// the issue's own or (guide) the first page's borrowed.
struct PageCase {
  const char* name;
  std::vector<QByteArray> paths;
  double targetMs;
  bool guide = false;
  bool technician = false;  // asked by a technician of one dealer
};

// The printer pages and searches of the printers with the longest
// histories the session sees.
std::pair<std::vector<QByteArray>, std::vector<QByteArray>> LongestHistories(quint16 port, const Headers& session) {
  const QByteArray fleet =
      desk::test::Exchange(port, desk::test::BuildRequest("GET", "/?sort=records&order=desc", session, "")).body;
  std::vector<QByteArray> longest = PrinterLinks(fleet);
  if (longest.size() > size_t(kPrintersTimed)) longest.resize(size_t(kPrintersTimed));
  std::vector<QByteArray> printerPages, searches;
  for (const QByteArray& ibfm : longest) printerPages.push_back("/printers/" + ibfm), searches.push_back("/?q=" + ibfm);
  return {printerPages, searches};
}

std::vector<PageCase> PageCases(quint16 port, const Headers& session, const Headers& technician) {
  const auto [printerPages, searches] = LongestHistories(port, session);
  const auto [dealersPrinterPages, dealersSearches] = LongestHistories(port, technician);
  return {
      {"fleet, first page", {"/"}, kFleetTargetMs},
      {"fleet, fewer than 45 free Z", {"/?finding=free_z_low"}, kFleetTargetMs, true},
      {"fleet, search by serial", searches, kFleetTargetMs, true},
      {"fleet, sorted by last test", {"/?sort=last_seen&order=desc"}, kFleetTargetMs, true},
      {"fleet, sorted by free Z", {"/?sort=bpdi"}, kFleetTargetMs, true},
      {"printer page (longest histories)", printerPages, kPrinterTargetMs},
      {"technician: fleet, first page", {"/"}, kTechnicianTargetMs, false, true},
      {"technician: search by serial", dealersSearches, kTechnicianTargetMs, true, true},
      {"technician: sorted by free Z", {"/?sort=bpdi"}, kTechnicianTargetMs, true, true},
      {"technician: printer page", dealersPrinterPages, kPrinterTargetMs, false, true},
  };
}

void PrintMemory(const char* desk, const char* when, const std::optional<ProcessMemory>& memory) {
  if (!memory) return (void)std::printf("  %s desk memory %-36s unreadable\n", desk, when);
  std::printf("  %s desk memory %-36s VmRSS %7.1f MiB  VmHWM %7.1f MiB\n", desk, when, memory->residentKiB / 1024.0,
              memory->peakKiB / 1024.0);
}

// One desk serving the fleet (this build's, or the baseline on its copy),
// signed in.
struct ServedDesk {
  const DeskProgram* program = nullptr;
  std::unique_ptr<desk::test::DeskServer> server;
  Headers cookie;
  bool pagesPeakReset = false;
  Headers technicianCookie;  // the old desk knows no dealers: its one user's
  qint64 pid() const { return server->processId(); }
  quint16 port() const { return server->port(); }
};

// The fleet for the baseline desk, in its own schema, or an empty url
// (with the reason printed): the benchmark then goes on with this build's
// desk alone.
QString BaselineCopy(const QString& folder, const FilledFleet& fleet, KeptPostgresCluster* cluster, const QString& program) {
  const BaselineFleet copy =
      cluster ? BaselinePostgresFleet(*cluster, folder, fleet, program) : BaselineSqliteFleet(folder, fleet, program);
  if (copy.url.isEmpty()) {
    std::printf("  old desk: %s; this build's desk alone\n", qPrintable(copy.error));
    return {};
  }
  std::printf("  old desk's fleet: the same rows in its own schema, %s%s\n", qPrintable(copy.url),
              copy.reused ? " [kept from an earlier run]" : qPrintable(QStringLiteral(" [this run: %1 s]").arg(copy.copySeconds, 0, 'f', 0)));
  if (!copy.error.isEmpty()) std::printf("  %s\n", qPrintable(copy.error));
  return copy.url;
}

// paths turned so that the first is paths[offset % size]: each chunk goes on
// where the desk's last one stopped.
std::vector<QByteArray> Turned(const std::vector<QByteArray>& paths, size_t offset) {
  std::vector<QByteArray> turned;
  for (size_t i = 0; i < paths.size(); ++i) turned.push_back(paths[(offset + i) % paths.size()]);
  return turned;
}

// The page timed on every desk in chunks, the desks taking turns (their
// order alternating), so that the machine's load hits all alike.
std::vector<PageSeries> TimeOnEveryDesk(const std::vector<ServedDesk>& desks, const PageCase& page, int requests) {
  std::vector<PageSeries> series(desks.size());
  std::vector<size_t> made(desks.size(), 0);
  for (int chunk = 0; chunk < kChunks; ++chunk) {
    const int count = requests / kChunks + (chunk < requests % kChunks ? 1 : 0);
    // The first chunk warms the desk up; each later one opens a connection
    // afresh, whose first answers are not counted either.
    const int warmup = chunk == 0 ? kWarmup : kChunkWarmup;
    for (const size_t d : InterleavedOrder(desks.size(), chunk)) {
      const Headers& cookie = page.technician ? desks[d].technicianCookie : desks[d].cookie;
      const PageSeries part = TimeGets(desks[d].port(), cookie, Turned(page.paths, made[d]), warmup, count);
      made[d] += size_t(warmup + count);
      series[d].latencyMs.insert(series[d].latencyMs.end(), part.latencyMs.begin(), part.latencyMs.end());
      series[d].failed += part.failed;
      if (series[d].firstFailure.isEmpty()) series[d].firstFailure = part.firstFailure;
    }
  }
  return series;
}

void BM_DeskPages(benchmark::State& state, const BenchOptions& options, Database db) {
  const QString name = db == Database::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
  const QString folder = options.cacheFolder + QLatin1Char('/') + options.size.key() + QLatin1Char('/') + name;
  std::unique_ptr<KeptPostgresCluster> cluster;
  if (db == Database::Postgresql) {
    cluster = std::make_unique<KeptPostgresCluster>(folder);
    if (!cluster->running()) return state.SkipWithError(qPrintable(cluster->whyNot()));
  }
  for (auto _ : state) {
    std::printf("== %s: %d printers in %d dealers, %lld records (load %s)\n", qPrintable(name), options.size.printers,
                options.size.dealers, static_cast<long long>(options.size.records), qPrintable(LoadAverage()));
    std::fflush(stdout);
    const FilledFleet fleet = cluster ? FilledPostgresFleet(*cluster, folder, options.size) : FilledSqliteFleet(folder, options.size);
    if (fleet.url.isEmpty()) return state.SkipWithError(qPrintable(fleet.error));
    std::printf("  fill: %s%s\n", qPrintable(fleet.fillReport),
                fleet.reused ? " [kept from an earlier run]" : qPrintable(QStringLiteral(" [this run: %1 s wall]").arg(fleet.fillSeconds, 0, 'f', 0)));
    std::printf("  disk: %.0f MiB (%s)%s\n", Mib(fleet.diskBytes), qPrintable(fleet.url),
                cluster ? qPrintable(QStringLiteral("; the cluster's data folder %1 MiB").arg(Mib(cluster->diskBytes()), 0, 'f', 0)) : "");

    const QString baselineUrl =
        options.desks.size() > 1 ? BaselineCopy(folder, fleet, cluster.get(), options.desks[1].path) : QString();
    std::vector<ServedDesk> desks;
    std::vector<QString> urls;
    desks.push_back({&options.desks.front(),
                     std::make_unique<desk::test::DeskServer>(fleet.url, QStringList{}, options.desks.front().path), {}, false, {}});
    urls.push_back(fleet.url);
    if (!desks.front().server->ok()) return state.SkipWithError(desks.front().server->error().constData());
    if (!baselineUrl.isEmpty()) {
      auto server = std::make_unique<desk::test::DeskServer>(baselineUrl, QStringList{}, options.desks[1].path);
      if (server->ok()) {
        desks.push_back({&options.desks[1], std::move(server), {}, false, {}});
        urls.push_back(baselineUrl);
      } else {
        std::printf("  old desk did not start (%s); this build's desk alone\n", server->error().trimmed().constData());
      }
    }
    std::fflush(stdout);
    // A name of this run's own: the kept database has the earlier runs' users.
    const QByteArray user = "bench-" + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    for (size_t d = 0; d < desks.size(); ++d) {
      ServedDesk& served = desks[d];
      PrintMemory(served.program->label, "after starting", ReadProcessMemory(served.pid()));
      const QByteArray session = desk::test::SignIn(served.port(), urls[d], user, served.program->path);
      if (session.isEmpty()) return state.SkipWithError("could not sign in");
      served.cookie = desk::test::SessionCookie(session);
      served.technicianCookie = served.cookie;
      if (d == 0 && options.size.dealers > 0) {
        // A technician of one dealer: signed in, then given the role and
        // dealer as the desk keeps them.
        const QByteArray technician = user + "-tech";
        const QByteArray techSession = desk::test::SignIn(served.port(), urls[d], technician, served.program->path);
        if (techSession.isEmpty()) return state.SkipWithError("could not sign the technician in");
        desk::test::SetUserScope(urls[d], QString::fromUtf8(technician),
                                 desk::AccessScope::ofDealer(desk::Role::Technician, QLatin1String(kTechniciansDealer)));
        served.technicianCookie = desk::test::SessionCookie(techSession);
      }
      // Starting and signing in hash a password (Argon2id, 64 MiB): that
      // peak is theirs, not the pages'.
      PrintMemory(served.program->label, "after signing in", ReadProcessMemory(served.pid()));
      served.pagesPeakReset = ResetPeakMemory(served.pid());
    }

    const bool both = desks.size() > 1;
    std::printf("  %-34s %9s %9s", "page (this build)", "p50 ms", "p95 ms");
    if (both) std::printf(" %9s %9s %9s %9s", "old p50", "old p95", "new/old50", "new/old95");
    std::printf(" %11s %6s %7s\n", "target p95", "", "failed");
    std::map<std::string, std::pair<double, double>> quantiles;  // p50 and p95 of this build's pages
    for (const PageCase& page : PageCases(desks.front().port(), desks.front().cookie, desks.front().technicianCookie)) {
      if (page.paths.empty()) return state.SkipWithError("the fleet page listed no printers");
      const std::vector<PageSeries> series = TimeOnEveryDesk(desks, page, options.requests);
      const double p50 = series[0].quantileMs(0.5), p95 = series[0].quantileMs(0.95);
      const QString target = (page.guide ? QStringLiteral("(%1 ms)") : QStringLiteral("%1 ms")).arg(page.targetMs);
      int failed = 0;
      for (const PageSeries& s : series) failed += s.failed;
      std::printf("  %-34s %9.1f %9.1f", page.name, p50, p95);
      if (both) {
        const double oldP50 = series[1].quantileMs(0.5), oldP95 = series[1].quantileMs(0.95);
        std::printf(" %9.1f %9.1f %9.2f %9.2f", oldP50, oldP95, oldP50 > 0 ? p50 / oldP50 : 0, oldP95 > 0 ? p95 / oldP95 : 0);
        state.counters[std::string(page.name) + " old_p95_ms"] = oldP95;
        state.counters[std::string(page.name) + " p50_new_per_old"] = oldP50 > 0 ? p50 / oldP50 : 0;
      }
      std::printf(" %11s %6s %7d\n", qPrintable(target), failed ? "FAILED" : p95 <= page.targetMs ? "ok" : "MISSED", failed);
      for (size_t d = 0; d < series.size(); ++d)
        if (!series[d].firstFailure.isEmpty())
          std::printf("    %s desk's first failure: %s\n", desks[d].program->label, series[d].firstFailure.constData());
      std::fflush(stdout);
      state.counters[std::string(page.name) + " p95_ms"] = p95;
      quantiles[page.name] = {p50, p95};
    }
    // The scoped first page against the unscoped one of the same desk and run.
    const auto [adminP50, adminP95] = quantiles["fleet, first page"];
    const auto [techP50, techP95] = quantiles["technician: fleet, first page"];
    if (adminP50 > 0 && adminP95 > 0)
      std::printf("  technician's first page / admin's: p50 %.2f, p95 %.2f\n", techP50 / adminP50, techP95 / adminP95);
    for (size_t d = 0; d < desks.size(); ++d) {
      const ServedDesk& served = desks[d];
      const std::optional<ProcessMemory> afterPages = ReadProcessMemory(served.pid());
      PrintMemory(served.program->label,
                  served.pagesPeakReset ? "after the pages (peak reset before)" : "after the pages (no peak reset)", afterPages);
      const std::string prefix = d == 0 ? "" : std::string(served.program->label) + "_";
      if (afterPages) state.counters[prefix + "hwm_pages_mib"] = afterPages->peakKiB / 1024.0;
    }

    for (const size_t d : InterleavedOrder(desks.size(), 0)) {
      const ServedDesk& served = desks[d];
      const char* label = served.program->label;
      const bool reset = ResetPeakMemory(served.pid());
      const std::optional<ProcessMemory> beforeCsv = ReadProcessMemory(served.pid());
      const StreamedAnswer csv = StreamGet(served.port(), served.cookie, "/printers.csv");
      const std::optional<ProcessMemory> afterCsv = ReadProcessMemory(served.pid());
      if (csv.status != 200) std::printf("  %s desk's CSV FAILED: status %d, %s\n", label, csv.status, csv.error.constData());
      std::printf("  %s desk, CSV of the whole fleet: %.1f MiB, %lld newlines, %d chunks; first byte %.0f ms, whole %.2f s (%.1f MiB/s)\n",
                  label, Mib(csv.bodyBytes), static_cast<long long>(csv.lines), csv.chunks, csv.firstByteMs, csv.totalMs / 1000,
                  csv.totalMs > 0 ? Mib(csv.bodyBytes) / (csv.totalMs / 1000) : 0);
      PrintMemory(label, reset ? "just before the CSV (peak reset)" : "before the CSV (no peak reset)", beforeCsv);
      PrintMemory(label, "after the CSV", afterCsv);
      if (beforeCsv && afterCsv)
        std::printf("  %s desk, the CSV's own peak: %+.1f MiB over the resident set before it (the file is %.1f MiB)\n", label,
                    (afterCsv->peakKiB - beforeCsv->residentKiB) / 1024.0, Mib(csv.bodyBytes));
      const std::string prefix = d == 0 ? "" : std::string(label) + "_";
      state.counters[prefix + "csv_mib"] = Mib(csv.bodyBytes);
      state.counters[prefix + "csv_s"] = csv.totalMs / 1000;
      if (afterCsv) state.counters[prefix + "hwm_csv_mib"] = afterCsv->peakKiB / 1024.0;
    }
    std::printf("  load after: %s\n", qPrintable(LoadAverage()));
    std::fflush(stdout);
  }
  state.SetLabel(options.size.key().toStdString());
}

std::optional<qint64> NumberFrom(const QString& text) {
  bool ok = false;
  const qint64 n = text.toLongLong(&ok);
  return ok && n > 0 ? std::optional<qint64>(n) : std::nullopt;
}

// The options after Google Benchmark took its own; nothing (with the
// reason printed) when one is wrong.
std::optional<BenchOptions> ParseOptions(const QStringList& arguments) {
  BenchOptions options;
  options.cacheFolder = qEnvironmentVariable("PRALIX_DESK_FLEET_CACHE", QStringLiteral(PRALIX_DESK_FLEET_DIR));
  options.desks = DeskPrograms();
  options.size.dealers = kDealers;
  const auto set = [](const QString& what, const QString& text, auto& into) {
    const std::optional<qint64> n = NumberFrom(text);
    if (!n) std::fprintf(stderr, "bench_desk_pages: %s wants a positive number, not \"%s\"\n", qPrintable(what), qPrintable(text));
    if (n) into = std::remove_reference_t<decltype(into)>(*n);
    return n.has_value();
  };
  bool ok = true;
  if (qEnvironmentVariableIsSet("PRALIX_BENCH_PRINTERS"))
    ok &= set(QStringLiteral("PRALIX_BENCH_PRINTERS"), qEnvironmentVariable("PRALIX_BENCH_PRINTERS"), options.size.printers);
  if (qEnvironmentVariableIsSet("PRALIX_BENCH_RECORDS"))
    ok &= set(QStringLiteral("PRALIX_BENCH_RECORDS"), qEnvironmentVariable("PRALIX_BENCH_RECORDS"), options.size.records);
  if (qEnvironmentVariableIsSet("PRALIX_BENCH_DEALERS"))
    ok &= set(QStringLiteral("PRALIX_BENCH_DEALERS"), qEnvironmentVariable("PRALIX_BENCH_DEALERS"), options.size.dealers);
  if (qEnvironmentVariableIsSet("PRALIX_BENCH_PAGE_REQUESTS"))
    ok &= set(QStringLiteral("PRALIX_BENCH_PAGE_REQUESTS"), qEnvironmentVariable("PRALIX_BENCH_PAGE_REQUESTS"), options.requests);
  for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("--printers")) ok &= set(arguments[i], arguments[i + 1], options.size.printers);
    if (arguments[i] == QLatin1String("--records")) ok &= set(arguments[i], arguments[i + 1], options.size.records);
    if (arguments[i] == QLatin1String("--requests")) ok &= set(arguments[i], arguments[i + 1], options.requests);
    if (arguments[i] == QLatin1String("--dealers")) ok &= set(arguments[i], arguments[i + 1], options.size.dealers);
  }
  if (options.size.records < options.size.printers) {
    std::fprintf(stderr, "bench_desk_pages: every printer needs a record: --records must be at least --printers\n");
    ok = false;
  }
  return ok ? std::optional<BenchOptions>(options) : std::nullopt;
}

}  // namespace
}  // namespace pralix::bench

int main(int argc, char** argv) {
  using namespace pralix::bench;
  QCoreApplication application(argc, argv);  // Qt SQL loads its drivers through it
  benchmark::Initialize(&argc, argv);
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments += QString::fromLocal8Bit(argv[i]);
  const std::optional<BenchOptions> options = ParseOptions(arguments);
  if (!options) return 2;
  for (const auto& [name, db] : {std::pair{"sqlite", Database::Sqlite}, std::pair{"postgresql", Database::Postgresql}}) {
    benchmark::RegisterBenchmark((std::string("BM_DeskPages/") + name).c_str(), BM_DeskPages, std::cref(*options), db)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
