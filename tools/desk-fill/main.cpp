// pralix-desk-fill: a made-up but plausible fleet in a new desk database,
// for trying the desk's pages and measuring them at size.

#include <QCoreApplication>
#include <QTextStream>
#include <chrono>
#include <cstdio>

#include "fill_options.h"
#include "fleet_fill.h"
#include "sql_fleet_sink.h"
#include "store/desk_store.h"

int main(int argc, char** argv) {
  using namespace pralix::desk;
  QCoreApplication application(argc, argv);  // Qt SQL loads its drivers through it
  // Drops the program name so that only name/value pairs reach the parser.
  QStringList arguments = QCoreApplication::arguments().mid(1);
  // Help is honoured anywhere in the arguments, even in a value's position.
  if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
    std::fputs(fill::kFillUsage, stdout);
    return 0;
  }
  QString error;
  const std::optional<fill::FillOptions> options = fill::ParseFillOptions(arguments, &error);
  if (!options) {
    std::fprintf(stderr, "pralix-desk-fill: %s\n%s", qPrintable(error), fill::kFillUsage);
    // Exit code 2 marks bad usage, 1 a store failure, and 0 success.
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  try {
    fill::SqlFleetSink sink(options->database);
    int shown = -1;
    const fill::FillTimes times = fill::FillFleet(options->shape, sink, [&shown](double share) {
      // Prints only when the tenth changes: a share of 0.25 gives 2, which prints "20%", and later
      // shares below 0.3 print nothing.
      if (int(share * 10) == shown) return;
      shown = int(share * 10);
      std::fprintf(stderr, "%d%%\n", shown * 10);
    });
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The dealer part is included only when dealers were asked for.
    std::printf("%d printers%s and %lld records in %s in %.1f s (plan %.1f s, records %.1f s, printers %.1f s)\n",
                options->shape.printers,
                options->shape.dealers ? qPrintable(QStringLiteral(" in %1 dealers").arg(options->shape.dealers)) : "",
                static_cast<long long>(options->shape.records),
                qPrintable(options->database.display()), total, times.scheduleSeconds, times.recordsSeconds,
                times.printersSeconds);
  } catch (const StoreFailure& failure) {
    std::fprintf(stderr, "pralix-desk-fill: %s\n", failure.what());
    return 1;
  }
  return 0;
}
