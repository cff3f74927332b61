// Where a DiagData record's time goes above the floor, at one client on
// SQLite: the desk's HTTP layer (MhdServerAdapter on GNU libmicrohttpd) in
// this process, taken apart, beside the floor and the real pralix-desk, all
// in the same rounds.  One keep-alive client posts the same DiagData
// requests as bench_desk_ingest, each sent as soon as the last is answered:
//   (a)  the adapter, its handler answering at once on the library's thread:
//        the loopback exchange, the library and the client
//   (b)  the handler on the Qt event loop's thread (a path not handed to the
//        library's thread): the two hops of a page
//   (c)  the handler handing a ready record to the desk's RecordWriter over
//        a store that keeps nothing, answered from the writer's thread: the
//        writer's wake-up (mutex, condition variable) and its answer
//   (c2) the desk's IngestEndpoint on that writer: reading and checking the
//        record besides
//   (d)  the floor: the desk's store alone, one record per transaction
//   (e1) (c2) with the real SQLite store: the desk's ingest in this process
//   (e)  the real pralix-desk (and the old one, with PRALIX_DESK_BASELINE_BIN)
// Medians over the rounds of each round's p50, p99 and records/s; "per
// record" is 1000 / (records/s), the time a record costs the closed loop,
// which adds up where medians do not.  The breakdown at the end splits
// (e) - (d) into those steps.  The cases take turns in rounds (5, or
// PRALIX_BENCH_ROUNDS), every other round in the opposite order.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QTemporaryDir>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desk_load/desk_programs.h"
#include "desk_load/http_load.h"
#include "desk_load/ingest_source.h"
#include "desk_load/store_floor.h"
#include "http/ingest_endpoint.h"
#include "http/mhd_server_adapter.h"
#include "store/database_url.h"
#include "store/open_desk_store.h"
#include "store/record_writer.h"
#include "support/desk_process.h"
#include "support/sample_records.h"

namespace pralix::bench {
namespace {

constexpr double kWarmupSeconds = 0.3;
constexpr double kWindowSeconds = 2.0;
constexpr int kRounds = 5;  // PRALIX_BENCH_ROUNDS sets another number

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Answers every request at once with the ingest's own answer for a stored record.
class AnswerAtOnce : public desk::HttpRequestHandler {
 public:
  void handle(const desk::HttpRequest&, desk::AnswerFunction answer) override {
    answer(desk::AnswerForOutcome(desk::StoreOutcome::Stored));
  }
};

// A store that keeps nothing: the writer's thread and batches without a database.
class StoreNothing : public desk::DeskStore {
 public:
  std::vector<desk::StoreOutcome> store(const std::vector<desk::DiagRecord>& records) override {
    return std::vector<desk::StoreOutcome>(records.size(), desk::StoreOutcome::Stored);
  }
  std::vector<desk::PrinterSummary> printers() override { return {}; }
  std::vector<desk::DiagRecord> recordsOf(const QString&) override { return {}; }
  qint64 recordCount() override { return 0; }
};

// Hands a ready record to the writer, unread, and answers with its outcome
// from the writer's thread, as the ingest does.
class AnswerFromWriter : public desk::HttpRequestHandler {
 public:
  explicit AnswerFromWriter(desk::RecordWriter& writer)
      : writer_(writer), record_(desk::test::SampleRecord(QStringLiteral("AG100001"), 1, QStringLiteral("k"), NowMs())) {}
  void handle(const desk::HttpRequest&, desk::AnswerFunction answer) override {
    writer_.submit(record_, [answer = std::move(answer)](const desk::RecordWriter::Outcome& outcome) {
      answer(desk::AnswerForOutcome(outcome));
    });
  }

 private:
  desk::RecordWriter& writer_;
  desk::DiagRecord record_;
};

enum class HandlerThread { Library, EventLoop };

// One client against the adapter serving handler, the event loop running
// on this (the main) thread while the client runs on its own.
LoadOutcome OneClientOnAdapter(desk::HttpRequestHandler& handler, HandlerThread where, IngestSource& source) {
  desk::MhdServerAdapter server(handler, desk::HttpLimits{}, {}, NowMs);
  if (where == HandlerThread::Library) server.handleOnLibraryThread(QLatin1String(desk::kDiagDataPath));
  QString error;
  if (!server.listenOn(QHostAddress::LocalHost, 0, &error)) {
    std::fprintf(stderr, "the adapter cannot listen: %s\n", qPrintable(error));
    return {};
  }
  LoadOutcome outcome;
  std::thread client([&] {
    outcome = RunClosedLoop(server.port(), 1, [&source] { return source.nextRequest(); }, kWarmupSeconds, kWindowSeconds);
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
  });
  QCoreApplication::exec();
  client.join();
  return outcome;
}

// The writer the desk runs: outcomes answered from its own thread.
std::unique_ptr<desk::RecordWriter> StartWriter(std::function<std::unique_ptr<desk::DeskStore>()> open) {
  auto writer = std::make_unique<desk::RecordWriter>(std::move(open), nullptr);
  writer->start();
  return writer;
}

std::unique_ptr<desk::DeskStore> OpenStore(const QString& url) {
  QString error;
  return desk::OpenDeskStore(*desk::ParseDatabaseUrl(url, &error), NowMs());
}

struct Case {
  Case(std::string caseName, std::function<LoadOutcome()> measureOnce)
      : name(std::move(caseName)), measure(std::move(measureOnce)) {}

  std::string name;
  std::function<LoadOutcome()> measure;
  std::vector<double> p50, p99, rps;
  int failed = 0;

  double perRecordMs() const {
    const double rate = Median(rps);
    return rate > 0 ? 1000.0 / rate : 0;
  }
};

class HttpLayerRig {
 public:
  HttpLayerRig() : folder_(QCoreApplication::applicationDirPath() + QStringLiteral("/desk-http-layer-XXXXXX")) {}

  QString freshSqlite() { return QStringLiteral("sqlite:%1/desk-%2.sqlite").arg(folder_.path()).arg(++files_); }
  IngestSource& source() { return source_; }

 private:
  QTemporaryDir folder_;  // on the disk the build is on, as the ingest benchmark's
  int files_ = 0;
  IngestSource source_;
};

std::vector<Case> Cases(HttpLayerRig& rig, const std::vector<DeskProgram>& desks) {
  std::vector<Case> cases;
  cases.push_back({"(a) MHD, answered on the library's thread", [&rig] {
                     AnswerAtOnce handler;
                     return OneClientOnAdapter(handler, HandlerThread::Library, rig.source());
                   }});
  cases.push_back({"(b) MHD, handler on the event loop", [&rig] {
                     AnswerAtOnce handler;
                     return OneClientOnAdapter(handler, HandlerThread::EventLoop, rig.source());
                   }});
  cases.push_back({"(c) MHD, answered from the writer", [&rig] {
                     const auto writer = StartWriter([] { return std::make_unique<StoreNothing>(); });
                     AnswerFromWriter handler(*writer);
                     return OneClientOnAdapter(handler, HandlerThread::Library, rig.source());
                   }});
  cases.push_back({"(c2) ingest endpoint, store keeps nothing", [&rig] {
                     const auto writer = StartWriter([] { return std::make_unique<StoreNothing>(); });
                     desk::IngestEndpoint handler(*writer, {}, NowMs);
                     return OneClientOnAdapter(handler, HandlerThread::Library, rig.source());
                   }});
  cases.push_back({"(d) floor: the store alone", [&rig] {
                     return MeasureStoreFloor(rig.source(), rig.freshSqlite(), kWarmupSeconds, kWindowSeconds);
                   }});
  cases.push_back({"(e1) ingest in this process, SQLite", [&rig] {
                     const auto writer = StartWriter([url = rig.freshSqlite()] { return OpenStore(url); });
                     desk::IngestEndpoint handler(*writer, {}, NowMs);
                     return OneClientOnAdapter(handler, HandlerThread::Library, rig.source());
                   }});
  for (const DeskProgram& program : desks) {
    cases.push_back({std::string("(e) pralix-desk (") + program.label + "), SQLite", [&rig, path = program.path] {
                       desk::test::DeskServer server(rig.freshSqlite(), {}, path);
                       if (!server.ok()) {
                         std::fprintf(stderr, "the desk did not start: %s\n", server.error().constData());
                         return LoadOutcome{};
                       }
                       return RunClosedLoop(server.port(), 1, [&rig] { return rig.source().nextRequest(); }, kWarmupSeconds,
                                            kWindowSeconds);
                     }});
  }
  return cases;
}

const Case& Named(const std::vector<Case>& cases, const char* prefix) {
  return *std::find_if(cases.begin(), cases.end(), [prefix](const Case& c) { return c.name.rfind(prefix, 0) == 0; });
}

void PrintBreakdown(const std::vector<Case>& cases) {
  const double a = Named(cases, "(a)").perRecordMs(), b = Named(cases, "(b)").perRecordMs();
  const double c = Named(cases, "(c)").perRecordMs(), c2 = Named(cases, "(c2)").perRecordMs();
  const double d = Named(cases, "(d)").perRecordMs(), e1 = Named(cases, "(e1)").perRecordMs();
  const double e = Named(cases, "(e) pralix-desk (new)").perRecordMs();
  std::printf("  per record, ms (1000 / records per second):\n");
  std::printf("    the event loop's two hops, for a page          (b) - (a)  %+.3f\n", b - a);
  std::printf("    above the floor                                 (e) - (d)  %+.3f  (%.3f against %.3f; %.2f x the floor's rate)\n",
              e - d, e, d, e > 0 ? d / e : 0);
  std::printf("      the loopback exchange, library and client     (a)        %+.3f\n", a);
  std::printf("      the writer's wake-up and its answer           (c) - (a)  %+.3f\n", c - a);
  std::printf("      reading and checking the record               (c2) - (c) %+.3f\n", c2 - c);
  std::printf("      the commit beside the rest, in one process    (e1) - (c2) - (d) %+.3f\n", e1 - c2 - d);
  std::printf("      the desk's own process against this one       (e) - (e1) %+.3f\n", e - e1);
  const auto old = std::find_if(cases.begin(), cases.end(), [](const Case& c) { return c.name.find("(old)") != std::string::npos; });
  if (old == cases.end()) return;
  std::printf("    the old desk above the floor                    (e old) - (d)  %+.3f  (%.2f x the floor's rate)\n",
              old->perRecordMs() - d, old->perRecordMs() > 0 ? d / old->perRecordMs() : 0);
  std::printf("    the new desk against the old                    (e) - (e old)  %+.3f\n", e - old->perRecordMs());
}

int Rounds() {
  bool ok = false;
  const int rounds = qEnvironmentVariableIntValue("PRALIX_BENCH_ROUNDS", &ok);
  return ok && rounds > 0 ? rounds : kRounds;
}

void BM_DeskHttpLayer(benchmark::State& state, HttpLayerRig& rig, const std::vector<DeskProgram>& desks) {
  std::vector<Case> cases = Cases(rig, desks);
  for (auto _ : state) {
    for (int round = 0; round < Rounds(); ++round) {
      std::printf("  round %d:", round + 1);
      // Every other round backwards: the disk's moods, which come and go
      // over seconds, then fall on each case before and after its neighbours.
      for (size_t k = 0; k < cases.size(); ++k) {
        Case& c = cases[round % 2 == 0 ? k : cases.size() - 1 - k];
        const LoadOutcome o = c.measure();
        c.p50.push_back(o.quantileMs(0.5));
        c.p99.push_back(o.quantileMs(0.99));
        c.rps.push_back(o.perSecond());
        c.failed += o.failed;
        std::printf(" %s %.0f/s;", c.name.substr(0, c.name.find(' ')).c_str(), o.perSecond());
        std::fflush(stdout);
      }
      std::printf("\n");
    }
  }
  std::printf("  %-44s %9s %9s %9s %11s %15s %7s\n", "one client, SQLite on the build's disk", "p50 ms", "p99 ms", "rec/s",
              "per record", "vs the one before", "failed");
  double before = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::printf("  %-44s %9.3f %9.3f %9.0f %11.3f", c.name.c_str(), Median(c.p50), Median(c.p99), Median(c.rps),
                c.perRecordMs());
    if (i > 0) std::printf(" %+15.3f", c.perRecordMs() - before);
    else std::printf(" %15s", "");
    std::printf(" %7d\n", c.failed);
    before = c.perRecordMs();
    const std::string key = c.name.substr(1, c.name.find(')') - 1) + (c.name.find("(old)") != std::string::npos ? "_old" : "");
    state.counters[key + "_p50_ms"] = Median(c.p50);
    state.counters[key + "_p99_ms"] = Median(c.p99);
    state.counters[key + "_per_record_ms"] = c.perRecordMs();
  }
  PrintBreakdown(cases);
  std::fflush(stdout);
}

}  // namespace
}  // namespace pralix::bench

int main(int argc, char** argv) {
  using namespace pralix::bench;
  QCoreApplication application(argc, argv);  // the event loop of (b), and Qt SQL's drivers
  benchmark::Initialize(&argc, argv);
  HttpLayerRig rig;
  const std::vector<DeskProgram> desks = DeskPrograms();
  benchmark::RegisterBenchmark("BM_DeskHttpLayer/sqlite", BM_DeskHttpLayer, std::ref(rig), std::cref(desks))
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
