#pragma once
// A command row that takes exactly count arguments: the shape most
// sub-commands share.

#include "cli/command_row.h"

namespace pralix::desk {

CommandRow FixedRow(const QString& words, const QString& arguments, int count, std::vector<OptionSpec> options,
                    CommandRun run);

}  // namespace pralix::desk
