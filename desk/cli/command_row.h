#pragma once
// One sub-command of pralix-desk as a row of the command table: the words
// that name it, the options and arguments it takes, its usage text and the
// function that runs it.  The parser reads any row; adding a command is
// adding a row and its run function.

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <vector>

namespace pralix::desk {

struct Console {
  QTextStream& out;
  QTextStream& err;
};

struct OptionSpec {
  QString name;       // "--role"
  QString valueName;  // "ROLE"; empty: a flag that takes no value
  QString help;       // one line in the usage text; empty: not listed
  bool repeatable = false;
  bool required = false;

  bool takesValue() const { return !valueName.isEmpty(); }
};

OptionSpec Flag(const QString& name, const QString& help = QString());
OptionSpec Valued(const QString& name, const QString& valueName, const QString& help = QString());
OptionSpec Required(const QString& name, const QString& valueName, const QString& help = QString());
OptionSpec Repeatable(const QString& name, const QString& valueName, const QString& help = QString());
// --database URL, which every command on the database takes; its usage
// paragraph is the same for all of them.
OptionSpec DatabaseOption();

// What the parser read for one row.
struct CommandArguments {
  QStringList positional;
  QHash<QString, QStringList> options;  // flags map to an empty list

  bool has(const QString& option) const { return options.contains(option); }
  // The option's value (the last for a repeatable one), else fallback.
  QString value(const QString& option, const QString& fallback = QString()) const;
  QStringList values(const QString& option) const { return options.value(option); }
};

struct CommandRow;

// What a run function gets.
struct CommandCall {
  const CommandRow& row;
  const CommandArguments& arguments;
  const QProcessEnvironment& environment;
  Console console;
  const std::vector<CommandRow>& table;  // for "help"

  // The row's usage text, for a usage error found when running (a bad
  // database URL).
  QString usage() const;
};

// Exit status: 0 done, 1 refused or failed (a one-line message on standard
// error), 2 a usage error.
using CommandRun = std::function<int(const CommandCall&)>;

struct CommandRow {
  QString words;            // "dealer rule add"
  QStringList aliases;      // other spellings of all the words: "-V"
  QString summary;          // for the overview; top-level rows only
  QString arguments;        // "CODE IBFM..." in the synopsis
  int minArguments = 0;
  int maxArguments = 0;     // kAnyCount: no limit
  std::vector<OptionSpec> options;
  QString synopsis;         // overrides the generated synopsis when set
  QString description;      // lines after the synopsis, each ending in \n
  // A usage error the table cannot express (values that do not parse,
  // options that exclude each other); empty when the line is fine.
  std::function<QString(const CommandArguments&)> check;
  // Empty for a row that only describes a group ("user", "dealer rule").
  CommandRun run;

  static constexpr int kAnyCount = -1;
};

using CommandTable = std::vector<CommandRow>;

}  // namespace pralix::desk
