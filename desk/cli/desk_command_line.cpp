#include "cli/desk_command_line.h"

namespace pralix::desk {
namespace {

struct OptionSpec {
  const char* name;
  bool takesValue;
};

ParsedCommandLine UsageError(DeskCommand command, const QString& error) {
  ParsedCommandLine parsed;
  parsed.command = command;
  parsed.error = error;
  return parsed;
}

bool Allowed(DeskCommand command, const QString& option) {
  if (option == QLatin1String("--help") || option == QLatin1String("--database")) return true;
  if (command == DeskCommand::Serve) return option == QLatin1String("--listen") || option == QLatin1String("--trusted-proxy");
  if (command == DeskCommand::User || command == DeskCommand::Token) return false;
  return option == QLatin1String("--json");
}

}  // namespace

ParsedCommandLine ParseDeskCommandLine(const QStringList& args) {
  DeskOptions options;
  if (args.isEmpty()) return UsageError(DeskCommand::Overview, QStringLiteral("a command is needed"));
  const QString& first = args.first();
  if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
    options.help = true;
    return {options, QString(), options.command};
  }
  if (first == QLatin1String("--version") || first == QLatin1String("-V")) {
    options.command = DeskCommand::Version;
    return {options, QString(), options.command};
  }
  if (first == QLatin1String("serve")) options.command = DeskCommand::Serve;
  else if (first == QLatin1String("printers")) options.command = DeskCommand::Printers;
  else if (first == QLatin1String("records")) options.command = DeskCommand::Records;
  else if (first == QLatin1String("user")) options.command = DeskCommand::User;
  else if (first == QLatin1String("token")) options.command = DeskCommand::Token;
  else return UsageError(DeskCommand::Overview, QStringLiteral("unknown command \"%1\"").arg(first));

  const DeskCommand command = options.command;
  QStringList positional;
  for (int i = 1; i < args.size(); ++i) {
    QString option = args.at(i);
    if (!option.startsWith(QLatin1String("--"))) {
      positional += option;
      continue;
    }
    std::optional<QString> value;
    const qsizetype equals = option.indexOf(QLatin1Char('='));
    if (equals > 0) {
      value = option.mid(equals + 1);
      option.truncate(equals);
    }
    if (!Allowed(command, option)) return UsageError(command, QStringLiteral("unknown option %1").arg(option));
    const bool flag = option == QLatin1String("--help") || option == QLatin1String("--json");
    if (flag) {
      if (value) return UsageError(command, QStringLiteral("%1 takes no value").arg(option));
      (option == QLatin1String("--help") ? options.help : options.json) = true;
      continue;
    }
    if (!value) {
      if (i + 1 == args.size()) return UsageError(command, QStringLiteral("%1 needs a value").arg(option));
      value = args.at(++i);
    }
    if (option == QLatin1String("--database")) options.database = *value;
    else if (option == QLatin1String("--listen")) options.listen = *value;
    else options.trustedProxies += *value;
  }
  if (options.help) return {options, QString(), command};
  if (command == DeskCommand::Records) {
    if (positional.size() != 1) return UsageError(command, QStringLiteral("records needs exactly one IBFM"));
    options.ibfm = positional.first();
  } else if (command == DeskCommand::User || command == DeskCommand::Token) {
    const QString action = positional.value(0);
    const qsizetype needed = action == QLatin1String("list") ? 1 : 2;
    if (action == QLatin1String("add")) options.action = AccountAction::Add;
    else if (action == QLatin1String("remove")) options.action = AccountAction::Remove;
    else if (action != QLatin1String("list"))
      return UsageError(command, QStringLiteral("%1 needs add NAME, remove NAME or list").arg(first));
    if (positional.size() != needed)
      return UsageError(command, needed == 1 ? QStringLiteral("list takes no name")
                                             : QStringLiteral("%1 needs exactly one name").arg(action));
    options.name = positional.value(1);
  } else if (!positional.isEmpty()) {
    return UsageError(command, QStringLiteral("unexpected argument \"%1\"").arg(positional.first()));
  }
  if (command == DeskCommand::Serve) {
    if (!ParseListenAddress(options.listen))
      return UsageError(command, QStringLiteral("--listen needs HOST:PORT, not \"%1\"").arg(options.listen));
    for (const QString& proxy : options.trustedProxies)
      if (QHostAddress(proxy).isNull())
        return UsageError(command, QStringLiteral("--trusted-proxy needs an IP address, not \"%1\"").arg(proxy));
  }
  return {options, QString(), command};
}

QString UsageText(DeskCommand command) {
  const QString database = QStringLiteral(
      "  --database URL   sqlite:PATH or postgresql://USER[:PASSWORD]@HOST:PORT/DB[?host=/socket/dir];\n"
      "                   default PRALIX_DESK_DATABASE, else sqlite:$XDG_STATE_HOME/pralix-desk/desk.sqlite\n");
  switch (command) {
    case DeskCommand::Serve:
      return QStringLiteral(
                 "Usage: pralix-desk serve [--listen HOST:PORT] [--database URL] [--trusted-proxy ADDRESS]...\n"
                 "Receives DiagData records on POST /dijagnostika and stores them.\n"
                 "  --listen HOST:PORT        default 127.0.0.1:8080; port 0 picks a free port\n"
                 "  --trusted-proxy ADDRESS   a proxy whose X-Forwarded-For names the client\n") +
             database;
    case DeskCommand::Printers:
      return QStringLiteral("Usage: pralix-desk printers [--json] [--database URL]\n"
                            "The fleet: one line (or JSON object) per printer, by IBFM.\n") +
             database;
    case DeskCommand::Records:
      return QStringLiteral("Usage: pralix-desk records IBFM [--json] [--database URL]\n"
                            "One printer's records, oldest test first.\n") +
             database;
    case DeskCommand::User:
      return QStringLiteral(
                 "Usage: pralix-desk user add NAME | user remove NAME | user list [--database URL]\n"
                 "The people who may sign in to the desk's pages.  add reads the password from\n"
                 "standard input (one line; not echoed on a terminal), at least 10 characters.\n"
                 "remove also ends the user's sessions.\n") +
             database;
    case DeskCommand::Token:
      return QStringLiteral(
                 "Usage: pralix-desk token add NAME | token remove NAME | token list [--database URL]\n"
                 "Read-only API tokens (Authorization: Bearer TOKEN).  add prints the new token once;\n"
                 "the desk keeps only its SHA-256.  list shows names and dates, never tokens.\n") +
             database;
    case DeskCommand::Overview:
    case DeskCommand::Version:
      break;
  }
  return QStringLiteral(
      "Usage: pralix-desk COMMAND [OPTIONS]\n"
      "  serve      receive and store DiagData records\n"
      "  printers   list the fleet\n"
      "  records    list one printer's records\n"
      "  user       add, remove or list the people who sign in\n"
      "  token      add, remove or list read-only API tokens\n"
      "  --version  the version\n"
      "Every command answers --help.\n");
}

QString ListenAddress::url() const {
  const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                           ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                           : address.toString();
  return QStringLiteral("http://%1:%2").arg(host).arg(port);
}

std::optional<ListenAddress> ParseListenAddress(const QString& text) {
  const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
  if (colon <= 0) return std::nullopt;
  QString host = text.left(colon);
  bool portOk = false;
  const uint port = text.mid(colon + 1).toUInt(&portOk);
  if (!portOk || port > 65535) return std::nullopt;
  if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
  else if (host.contains(QLatin1Char(':'))) return std::nullopt;  // IPv6 needs brackets
  ListenAddress listen;
  listen.address = host == QLatin1String("localhost") ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(host);
  listen.port = quint16(port);
  if (listen.address.isNull()) return std::nullopt;
  return listen;
}

}  // namespace pralix::desk
