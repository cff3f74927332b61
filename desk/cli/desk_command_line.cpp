#include "cli/desk_command_line.h"

#include <algorithm>
#include <optional>

namespace pralix::desk {
namespace {

QStringList WordsOf(const QString& words) { return words.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

QList<QStringList> SpellingsOf(const CommandRow& row) {
  QList<QStringList> spellings{WordsOf(row.words)};
  for (const QString& alias : row.aliases) spellings += WordsOf(alias);
  return spellings;
}

// How many of the leading args the spelling shares.
qsizetype CommonWords(const QStringList& spelling, const QStringList& args) {
  qsizetype n = 0;
  while (n < spelling.size() && n < args.size() && spelling.at(n) == args.at(n)) ++n;
  return n;
}

bool Under(const CommandRow& row, const QString& words) {
  return row.words == words || row.words.startsWith(words + QLatin1Char(' '));
}

const CommandRow* RowNamed(const CommandTable& table, const QString& words) {
  for (const CommandRow& row : table)
    if (row.words == words) return &row;
  return nullptr;
}

const OptionSpec* OptionNamed(const CommandRow& row, const QString& name) {
  for (const OptionSpec& option : row.options)
    if (option.name == name) return &option;
  return nullptr;
}

QString OrList(const QStringList& items) {
  if (items.size() < 2) return items.value(0);
  return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + items.last();
}

ParsedCommandLine UsageError(const QString& words, const QString& error) {
  ParsedCommandLine parsed;
  parsed.error = error;
  parsed.usageWords = words;
  return parsed;
}

ParsedCommandLine Help(const QString& words) {
  ParsedCommandLine parsed;
  parsed.help = true;
  parsed.usageWords = words;
  return parsed;
}

// The words that may follow a group: "add, remove or list".
QString NextWords(const CommandTable& table, const QStringList& group) {
  QStringList next;
  for (const CommandRow& row : table) {
    const QStringList words = WordsOf(row.words);
    if (words.size() > group.size() && words.mid(0, group.size()) == group && !next.contains(words.at(group.size())))
      next += words.at(group.size());
  }
  return OrList(next);
}

ParsedCommandLine ParseGroup(const CommandTable& table, const QStringList& group, const QStringList& rest) {
  const QString words = group.join(QLatin1Char(' '));
  if (rest.contains(QStringLiteral("--help"))) return Help(words);
  return UsageError(words, QStringLiteral("%1 needs %2").arg(words, NextWords(table, group)));
}

QString PositionalProblem(const CommandRow& row, const QStringList& positional) {
  if (row.maxArguments != CommandRow::kAnyCount && positional.size() > row.maxArguments)
    return QStringLiteral("unexpected argument \"%1\"").arg(positional.at(row.maxArguments));
  if (positional.size() >= row.minArguments) return QString();
  if (row.minArguments == 1 && row.maxArguments == 1)
    return QStringLiteral("%1 needs exactly one %2").arg(row.words, row.arguments);
  return QStringLiteral("%1 needs %2").arg(row.words, row.arguments);
}

ParsedCommandLine ParseRow(const CommandRow& row, const QStringList& rest) {
  CommandArguments arguments;
  bool help = false;
  for (qsizetype i = 0; i < rest.size(); ++i) {
    QString name = rest.at(i);
    if (!name.startsWith(QLatin1String("--"))) {
      arguments.positional += name;
      continue;
    }
    std::optional<QString> value;
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    if (equals > 0) {
      value = name.mid(equals + 1);
      name.truncate(equals);
    }
    const OptionSpec* option = OptionNamed(row, name);
    if (name == QLatin1String("--help")) {
      if (value) return UsageError(row.words, QStringLiteral("--help takes no value"));
      help = true;
      continue;
    }
    if (!option) return UsageError(row.words, QStringLiteral("unknown option %1").arg(name));
    if (!option->takesValue() && value) return UsageError(row.words, QStringLiteral("%1 takes no value").arg(name));
    if (option->takesValue() && !value) {
      if (i + 1 == rest.size()) return UsageError(row.words, QStringLiteral("%1 needs a value").arg(name));
      value = rest.at(++i);
    }
    if (arguments.has(name) && !option->repeatable)
      return UsageError(row.words, QStringLiteral("%1 is given twice").arg(name));
    QStringList& values = arguments.options[name];
    if (value) values += *value;
  }
  if (help) return Help(row.words);
  QString problem = PositionalProblem(row, arguments.positional);
  for (const OptionSpec& option : row.options)
    if (problem.isEmpty() && option.required && !arguments.has(option.name))
      problem = QStringLiteral("%1 needs %2 %3").arg(row.words, option.name, option.valueName);
  if (problem.isEmpty() && row.check) problem = row.check(arguments);
  if (!problem.isEmpty()) return UsageError(row.words, problem);
  ParsedCommandLine parsed;
  parsed.row = &row;
  parsed.arguments = arguments;
  parsed.usageWords = row.words;
  return parsed;
}

QString Synopsis(const CommandRow& row) {
  if (!row.synopsis.isEmpty()) return row.synopsis;
  QString synopsis = row.words;
  if (!row.arguments.isEmpty()) synopsis += QLatin1Char(' ') + row.arguments;
  for (const OptionSpec& option : row.options) {
    QString text = option.name;
    if (option.takesValue()) text += QLatin1Char(' ') + option.valueName;
    synopsis += option.required ? QLatin1Char(' ') + text : QStringLiteral(" [%1]").arg(text);
    if (option.repeatable) synopsis += QStringLiteral("...");
  }
  return synopsis;
}

QString Padded(const QString& left, qsizetype width) { return left + QString(width - left.size(), QLatin1Char(' ')); }

QString OptionLines(const std::vector<const CommandRow*>& rows) {
  std::vector<std::pair<QString, QString>> lines;
  qsizetype width = 0;
  for (const CommandRow* row : rows)
    for (const OptionSpec& option : row->options) {
      if (option.help.isEmpty() || option.name == DatabaseOption().name) continue;
      const QString left = option.takesValue() ? option.name + QLatin1Char(' ') + option.valueName : option.name;
      if (std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.first == left; })) continue;
      lines.emplace_back(left, option.help);
      width = std::max(width, left.size());
    }
  QString text;
  for (const auto& [left, help] : lines) text += QStringLiteral("  ") + Padded(left, width + 3) + help + QLatin1Char('\n');
  return text;
}

QString DatabaseParagraph() {
  return QStringLiteral(
      "  --database URL   sqlite:PATH or postgresql://USER[:PASSWORD]@HOST:PORT/DB[?host=/socket/dir];\n"
      "                   default PRALIX_DESK_DATABASE, else sqlite:$XDG_STATE_HOME/pralix-desk/desk.sqlite\n");
}

QString Overview(const CommandTable& table) {
  qsizetype width = 0;
  for (const CommandRow& row : table)
    if (!row.summary.isEmpty()) width = std::max(width, row.words.size());
  QString text = QStringLiteral("Usage: pralix-desk COMMAND [OPTIONS]\n");
  for (const CommandRow& row : table)
    if (!row.summary.isEmpty()) text += QStringLiteral("  ") + Padded(row.words, width + 2) + row.summary + QLatin1Char('\n');
  return text + QStringLiteral("Every command answers --help.\n");
}

}  // namespace

ParsedCommandLine ParseDeskCommandLine(const CommandTable& table, const QStringList& args) {
  if (args.isEmpty()) return UsageError(QString(), QStringLiteral("a command is needed"));
  // The command whose words are the longest run of leading args, and the
  // longest run that only begins some command's words (a group).
  const CommandRow* best = nullptr;
  qsizetype bestLength = 0;
  QStringList group;
  for (const CommandRow& row : table)
    for (const QStringList& spelling : SpellingsOf(row)) {
      const qsizetype common = CommonWords(spelling, args);
      if (row.run && common == spelling.size() && common > bestLength) {
        best = &row;
        bestLength = common;
      } else if ((common < spelling.size() || !row.run) && common > group.size()) {
        group = spelling.mid(0, common);
      }
    }
  if (group.size() > bestLength) return ParseGroup(table, group, args.mid(group.size()));
  if (!best) return UsageError(QString(), QStringLiteral("unknown command \"%1\"").arg(args.first()));
  return ParseRow(*best, args.mid(bestLength));
}

QString UsageText(const CommandTable& table, const QString& words) {
  std::vector<const CommandRow*> rows;
  const CommandRow* named = words.isEmpty() ? nullptr : RowNamed(table, words);
  if (named && named->run) rows.push_back(named);
  else if (!words.isEmpty())
    for (const CommandRow& row : table)
      if (row.run && Under(row, words)) rows.push_back(&row);
  if (rows.empty()) return Overview(table);
  QString text;
  for (const CommandRow* row : rows)
    text += (text.isEmpty() ? QStringLiteral("Usage: pralix-desk ") : QStringLiteral("       pralix-desk ")) +
            Synopsis(*row) + QLatin1Char('\n');
  // A command's own description, else its group's.
  QStringList groupWords = WordsOf(words);
  const CommandRow* described = named;
  while (!groupWords.isEmpty() && (!described || described->description.isEmpty())) {
    described = RowNamed(table, groupWords.join(QLatin1Char(' ')));
    groupWords.removeLast();
  }
  if (described) text += described->description;
  text += OptionLines(rows);
  if (std::any_of(rows.begin(), rows.end(), [](const CommandRow* row) { return OptionNamed(*row, DatabaseOption().name); }))
    text += DatabaseParagraph();
  return text;
}

}  // namespace pralix::desk
