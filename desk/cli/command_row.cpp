/*
 * Builds OptionSpec values for the command rows: Flag leaves valueName empty so takesValue() is
 * false, and Required and Repeatable each set one extra field.
 */
#include "cli/command_row.h"

#include "cli/desk_command_line.h"

namespace pralix::desk {

OptionSpec Flag(const QString& name, const QString& help) { return OptionSpec{name, QString(), help}; }

OptionSpec Valued(const QString& name, const QString& valueName, const QString& help) {
  return OptionSpec{name, valueName, help};
}

OptionSpec Required(const QString& name, const QString& valueName, const QString& help) {
  OptionSpec option{name, valueName, help};
  option.required = true;
  return option;
}

OptionSpec Repeatable(const QString& name, const QString& valueName, const QString& help) {
  OptionSpec option{name, valueName, help};
  option.repeatable = true;
  return option;
}

OptionSpec DatabaseOption() { return Valued(QStringLiteral("--database"), QStringLiteral("URL")); }

QString CommandArguments::value(const QString& option, const QString& fallback) const {
  const auto found = options.constFind(option);
  // A flag's empty list falls back just as an absent option does. Otherwise the last value given
  // wins, e.g. --role a --role b gives "b".
  return found == options.constEnd() || found->isEmpty() ? fallback : found->last();
}

QString CommandCall::usage() const { return UsageText(table, row.words); }

}  // namespace pralix::desk
