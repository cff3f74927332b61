/*
 * Declares what the fill takes from its command line: the database to fill and the fleet's shape.
 * It also holds the usage text main prints and the parser that fills FillOptions or explains why
 * it cannot.
 */
#pragma once
// pralix-desk-fill's command line.

#include <QStringList>
#include <optional>

#include "fleet_schedule.h"
#include "store/database_url.h"

namespace pralix::desk::fill {

// The parser starts from FleetShape's defaults and replaces only what the arguments give.
struct FillOptions {
  DatabaseUrl database;
  FleetShape shape;
};

// The largest --dealers accepted, inclusive; the parser's range check uses it.
inline constexpr int kMostDealers = 99999;

// main prints this on --help or -h, and after the reason whenever parsing fails.
inline constexpr char kFillUsage[] =
    "usage: pralix-desk-fill --database URL [--printers N] [--records M] [--seed S] [--end YYYY-MM-DD] [--days D]\n"
    "                        [--dealers K]\n"
    "Fills a new desk database (sqlite:PATH or postgresql://...) with N printers (default 1000, at most\n"
    "1000000) and M records (default 20000, at least N) over the D days (default 730) before END\n"
    "(default 2026-12-01, 00:00 UTC).  With --dealers K (1 to 99999) the printers are assigned in turn to\n"
    "K dealers D001, D002, ..., as many each give or take one.  The same seed, sizes and dates give the\n"
    "same database.\n";

// The options, or nothing with the reason in error.
std::optional<FillOptions> ParseFillOptions(const QStringList& arguments, QString* error);

}  // namespace pralix::desk::fill
