#include "cli/fixed_row.h"

namespace pralix::desk {

CommandRow FixedRow(const QString& words, const QString& arguments, int count, std::vector<OptionSpec> options,
                    CommandRun run) {
  CommandRow row;
  row.words = words;
  row.arguments = arguments;
  row.minArguments = count;
  row.maxArguments = count;
  row.options = std::move(options);
  row.run = std::move(run);
  return row;
}

}  // namespace pralix::desk
