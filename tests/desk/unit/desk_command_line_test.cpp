// The desk's command line, the database it picks and the addresses it takes.

#include <gtest/gtest.h>

#include "cli/database_choice.h"
#include "cli/desk_command_line.h"
#include "cli/desk_commands.h"
#include "store/database_url.h"

namespace pralix::desk {
namespace {

// Built once on first use as a function-local static and shared by every test. Parsing and
// UsageText therefore read the same rows.
const CommandTable& Table() {
  static const CommandTable table = DeskCommandTable(QStringLiteral("9.9.9"));
  return table;
}

// Every parse here uses that shared table, and a parse succeeded exactly when its error is empty.
ParsedCommandLine Parse(const QStringList& args) { return ParseDeskCommandLine(Table(), args); }

// One command line and whether it should parse without an error.
struct LineCase {
  QStringList args;
  bool ok;
};

TEST(ParseDeskCommandLine, TakesTheDocumentedFormsAndRefusesTheRest) {
  const LineCase cases[] = {
      {{"serve"}, true},
      {{"serve", "--listen", "127.0.0.1:0", "--database=sqlite:/x", "--trusted-proxy", "10.0.0.1"}, true},
      {{"serve", "--listen", "[::1]:8080"}, true},
      {{"serve", "--listen", "localhost:8080"}, true},
      {{"printers", "--json"}, true},
      {{"records", "AG123456", "--json", "--database", "sqlite:/x"}, true},
      {{"records", "--help"}, true},
      {{}, false},
      {{"fleet"}, false},
      {{"serve", "--json"}, false},
      {{"serve", "--listen"}, false},
      {{"serve", "--listen", "8080"}, false},
      {{"serve", "--listen", "::1:8080"}, false},
      {{"serve", "--listen", "127.0.0.1:65536"}, false},
      {{"serve", "--trusted-proxy", "proxy.example"}, false},
      {{"serve", "extra"}, false},
      {{"printers", "--listen", "127.0.0.1:1"}, false},
      {{"printers", "--json=yes"}, false},
      {{"records"}, false},
      {{"records", "A", "B"}, false},
      {{"user", "add", "ana", "--role", "admin", "--database", "sqlite:/x"}, true},
      {{"user", "add", "ana"}, false},
      {{"user", "add", "ana", "--role", "root"}, false},
      {{"user", "add", "ana", "--role", "admin", "--dealer", "ACME"}, false},
      {{"user", "add", "tea", "--role", "technician", "--dealer", "ACME"}, true},
      {{"user", "add", "tea", "--role=dealer-admin", "--dealer=ACME"}, true},
      {{"user", "add", "tea", "--role", "technician"}, false},
      {{"user", "add", "tea", "--role", "dealer-admin", "--dealer", "acme"}, false},
      {{"user", "list", "--json"}, true},
      {{"token", "add", "monitor", "--dealer", "ACME"}, true},
      {{"token", "add", "monitor", "--dealer", "A"}, false},
      {{"dealer", "add", "ACME", "Acme d.o.o."}, true},
      {{"dealer", "add", "ACME"}, false},
      {{"dealer", "list", "--json"}, true},
      {{"dealer", "remove", "ACME"}, true},
      {{"dealer", "assign", "ACME", "AG1", "AG2"}, true},
      {{"dealer", "assign", "--from", "assign.csv"}, true},
      {{"dealer", "assign", "--from", "assign.csv", "ACME"}, false},
      {{"dealer", "assign", "ACME"}, false},
      {{"dealer", "assign"}, false},
      {{"dealer", "unassign", "AG1"}, true},
      {{"dealer", "unassign"}, false},
      {{"dealer", "rule", "add", "ACME", "--pib", "123456789"}, true},
      {{"dealer", "rule", "add", "ACME", "--ibfm-prefix", "AG"}, true},
      {{"dealer", "rule", "add", "ACME"}, false},
      {{"dealer", "rule", "add", "ACME", "--pib", "1", "--ibfm-prefix", "AG"}, false},
      {{"dealer", "rule", "add", "ACME", "--pib", "1", "--pib", "2"}, false},
      {{"dealer", "rule", "list", "--json"}, true},
      {{"dealer", "rule", "remove", "12"}, true},
      {{"dealer", "rule", "remove", "0"}, false},
      {{"dealer", "rule", "remove", "-3"}, false},
      {{"dealer", "rule"}, false},
      {{"user", "remove", "ana"}, true},
      {{"user", "list"}, true},
      {{"token", "add", "monitor"}, true},
      {{"token", "--help"}, true},
      {{"user"}, false},
      {{"user", "add"}, false},
      {{"user", "list", "ana"}, false},
      {{"user", "rename", "ana"}, false},
      {{"token", "add", "a", "b"}, false},
      {{"token", "list", "--json"}, false},
  };
  // Only acceptance is checked here; the ErrorCase table below checks the wording of errors.
  for (const LineCase& c : cases)
    EXPECT_EQ(Parse(c.args).error.isEmpty(), c.ok) << c.args.join(QLatin1Char(' ')).toStdString();
}

TEST(ParseDeskCommandLine, AUsageErrorNamesItsCommand) {
  // "records" without its IBFM is a usage error. usageWords names that command, so the usage shown
  // after the error is the command's own.
  const ParsedCommandLine parsed = Parse({QStringLiteral("records")});
  EXPECT_EQ(parsed.usageWords, QStringLiteral("records"));
  EXPECT_TRUE(UsageText(Table(), parsed.usageWords).startsWith(QStringLiteral("Usage: pralix-desk records")));
}

// One refused command line, with the start of its error and the command whose usage should follow
// it.
struct ErrorCase {
  QStringList args;
  const char* error;    // what the error starts with
  const char* usageOf;  // whose usage follows the error; "" the overview
};

TEST(ParseDeskCommandLine, UsageErrorsComeFromTheTable) {
  // A missing or unknown command falls back to the overview (usageOf ""). A group with a missing
  // or unknown subcommand names the group, so "user rename ana" gives "user". An error inside a
  // known command names the full command, so "user list ana" gives "user list".
  const ErrorCase cases[] = {
      {{}, "a command is needed", ""},
      {{"fleet"}, "unknown command \"fleet\"", ""},
      {{"user"}, "user needs add, remove", "user"},
      {{"user", "rename", "ana"}, "user needs add, remove", "user"},
      {{"records"}, "records needs exactly one IBFM", "records"},
      {{"records", "A", "B"}, "unexpected argument \"B\"", "records"},
      {{"user", "list", "ana"}, "unexpected argument \"ana\"", "user list"},
      {{"serve", "--json"}, "unknown option --json", "serve"},
      {{"serve", "--listen"}, "--listen needs a value", "serve"},
      {{"printers", "--json=yes"}, "--json takes no value", "printers"},
      {{"printers", "--database", "a", "--database=b"}, "--database is given twice", "printers"},
      {{"serve", "--listen", "8080"}, "--listen needs HOST:PORT, not \"8080\"", "serve"},
      {{"serve", "--trusted-proxy", "proxy.example"}, "--trusted-proxy needs an IP address, not \"proxy.example\"", "serve"},
      {{"user", "add", "ana"}, "user add needs --role ROLE", "user add"},
      {{"user", "add", "tea", "--role", "technician"}, "a technician needs --dealer CODE", "user add"},
      {{"dealer", "rule"}, "dealer rule needs add, list or remove", "dealer rule"},
      {{"dealer", "assign", "ACME"}, "dealer assign needs CODE IBFM... or --from FILE", "dealer assign"},
      {{"dealer", "unassign"}, "dealer unassign needs IBFM...", "dealer unassign"},
  };
  for (const ErrorCase& c : cases) {
    const ParsedCommandLine parsed = Parse(c.args);
    const std::string line = c.args.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(parsed.error.startsWith(QString::fromUtf8(c.error))) << line << ": " << parsed.error.toStdString();
    EXPECT_EQ(parsed.usageWords.toStdString(), c.usageOf) << line;
    // A usage error never yields a row, so nothing is run after it.
    EXPECT_FALSE(parsed.row) << line;
  }
}

TEST(ParseDeskCommandLine, TheRowGetsItsOptionsAndArguments) {
  // Options may be written "--name value" or "--name=value". The repeated --trusted-proxy is
  // collected in order by values(), while value() reads the single --listen.
  const ParsedCommandLine serve = Parse({QStringLiteral("serve"), QStringLiteral("--listen=[::1]:0"), QStringLiteral("--trusted-proxy"),
                                         QStringLiteral("10.0.0.1"), QStringLiteral("--trusted-proxy=10.0.0.2")});
  ASSERT_TRUE(serve.row);
  EXPECT_EQ(serve.row->words, QStringLiteral("serve"));
  EXPECT_EQ(serve.arguments.value(QStringLiteral("--listen")), QStringLiteral("[::1]:0"));
  EXPECT_EQ(serve.arguments.values(QStringLiteral("--trusted-proxy")), (QStringList{QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}));
  // has() is false for an option that was not given.
  EXPECT_FALSE(serve.arguments.has(QStringLiteral("--database")));
  const ParsedCommandLine records = Parse({QStringLiteral("records"), QStringLiteral("--json"), QStringLiteral("AG1")});
  ASSERT_TRUE(records.row);
  // Options and positional arguments may be mixed: --json before the IBFM still leaves AG1 as the
  // only positional.
  EXPECT_EQ(records.arguments.positional, QStringList{QStringLiteral("AG1")});
  EXPECT_TRUE(records.arguments.has(QStringLiteral("--json")));
  // Both spellings reach the one row whose words are "--version".
  for (const char* version : {"--version", "-V"}) {
    const ParsedCommandLine parsed = Parse({QString::fromLatin1(version)});
    ASSERT_TRUE(parsed.row) << version;
    EXPECT_EQ(parsed.row->words, QStringLiteral("--version"));
  }
}

// Every row answers --help with its own usage on standard output; a group
// lists the synopsis of each of its commands.
TEST(ParseDeskCommandLine, EveryCommandAndGroupAnswersHelp) {
  // Each row's words, split on spaces, form the command line that reaches it. For example, "dealer
  // rule add --help" must set help and give usageWords equal to "dealer rule add".
  for (const CommandRow& row : Table()) {
    QStringList args = row.words.split(QLatin1Char(' '));
    args += QStringLiteral("--help");
    const ParsedCommandLine parsed = Parse(args);
    EXPECT_TRUE(parsed.help) << row.words.toStdString();
    EXPECT_EQ(parsed.usageWords, row.words);
    const QString usage = UsageText(Table(), parsed.usageWords);
    EXPECT_TRUE(usage.startsWith(QStringLiteral("Usage: pralix-desk ") + row.words)) << usage.toStdString();
    // A row without run is a group, and its usage must list each runnable row whose words start
    // with the group's words plus a space; "dealer rule" lists "dealer rule add". The space stops
    // a group from matching a longer word that merely begins with its name.
    if (!row.run)
      for (const CommandRow& member : Table())
        if (member.run && member.words.startsWith(row.words + QLatin1Char(' ')))
          EXPECT_TRUE(usage.contains(QStringLiteral("pralix-desk ") + member.words)) << member.words.toStdString();
  }
  // All three spellings resolve to the row named "help".
  for (const char* help : {"help", "--help", "-h"}) {
    const ParsedCommandLine parsed = Parse({QString::fromLatin1(help)});
    ASSERT_TRUE(parsed.row) << help;
    EXPECT_EQ(parsed.row->words, QStringLiteral("help"));
  }
  // An empty name gives the overview, which must list, indented by two spaces, every row that has
  // a summary.
  const QString overview = UsageText(Table(), QString());
  for (const CommandRow& row : Table())
    if (!row.summary.isEmpty()) EXPECT_TRUE(overview.contains(QStringLiteral("  ") + row.words)) << row.words.toStdString();
}

// The steps trace the precedence. With only HOME set, the file goes under
// $HOME/.local/state/pralix-desk. A relative XDG_STATE_HOME is ignored, while an absolute one
// replaces that folder. PRALIX_DESK_DATABASE beats both, and a non-empty option beats the
// environment.
TEST(ChooseDatabaseUrl, OptionThenEnvironmentThenTheStateFolder) {
  // A default-constructed QProcessEnvironment starts empty, so the host's own variables cannot
  // change these results.
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/desk"));
  EXPECT_EQ(ChooseDatabaseUrl(QString(), environment), QStringLiteral("sqlite:/home/desk/.local/state/pralix-desk/desk.sqlite"));
  environment.insert(QStringLiteral("XDG_STATE_HOME"), QStringLiteral("relative/ignored"));
  EXPECT_EQ(ChooseDatabaseUrl(QString(), environment), QStringLiteral("sqlite:/home/desk/.local/state/pralix-desk/desk.sqlite"));
  environment.insert(QStringLiteral("XDG_STATE_HOME"), QStringLiteral("/var/state"));
  EXPECT_EQ(ChooseDatabaseUrl(QString(), environment), QStringLiteral("sqlite:/var/state/pralix-desk/desk.sqlite"));
  environment.insert(QStringLiteral("PRALIX_DESK_DATABASE"), QStringLiteral("sqlite:/from/environment"));
  EXPECT_EQ(ChooseDatabaseUrl(QString(), environment), QStringLiteral("sqlite:/from/environment"));
  EXPECT_EQ(ChooseDatabaseUrl(QStringLiteral("sqlite:/from/option"), environment), QStringLiteral("sqlite:/from/option"));
}

TEST(ParseDatabaseUrl, ReadsBothKindsAndHidesThePassword) {
  QString error;
  // In the socket form the host query parameter is a directory, and the password is
  // percent-decoded, so %40 gives "@".
  const auto socket = ParseDatabaseUrl(QStringLiteral("postgresql://desk:s%40cret@/fleet?host=/run/postgresql"), &error);
  ASSERT_TRUE(socket) << error.toStdString();
  EXPECT_EQ(socket->host, QStringLiteral("/run/postgresql"));
  EXPECT_EQ(socket->password, QStringLiteral("s@cret"));
  EXPECT_EQ(socket->database, QStringLiteral("fleet"));
  // display() is the printable form and must leave the password out.
  EXPECT_FALSE(socket->display().contains(QStringLiteral("cret")));
  const auto tcp = ParseDatabaseUrl(QStringLiteral("postgres://desk@db.example:5433/fleet"), &error);
  ASSERT_TRUE(tcp);
  EXPECT_EQ(tcp->port, 5433);
  EXPECT_EQ(ParseDatabaseUrl(QStringLiteral("sqlite:///var/lib/desk.sqlite"), &error)->path, QStringLiteral("/var/lib/desk.sqlite"));
  EXPECT_EQ(ParseDatabaseUrl(QStringLiteral("sqlite:desk.sqlite"), &error)->path, QStringLiteral("desk.sqlite"));
  // Refused: sqlite with no path, an unknown scheme, a postgres URL with no database name, and a
  // bare file name with no scheme.
  for (const char* bad : {"sqlite:", "mysql://x@y/z", "postgresql://desk@db.example:5432/", "desk.sqlite"})
    EXPECT_FALSE(ParseDatabaseUrl(QString::fromLatin1(bad), &error)) << bad;
}

}  // namespace
}  // namespace pralix::desk
