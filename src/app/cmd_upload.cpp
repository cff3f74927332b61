// pralix upload: sends what the DiagData outbox holds, oldest first, and says
// how many records went, how many are still kept, whether one failed and how
// many the service refused for what they hold (set aside in refused/).
// --refused first puts the set-aside records back in line for one more try.

#include <QCommandLineParser>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <limits>

#include "app/command_help.h"
#include "app/commands.h"
#include "platform/qt/qt_http_client.h"
#include "workstation/diag_outbox_round.h"
#include "workstation/diag_upload.h"
#include "qtcompat/qt_version_compat.h"

namespace pralix {

namespace {

enum UploadExit { kOutboxEmpty = 0, kRecordsLeft = 1, kUsage = 2 };

}  // namespace

int RunUploadCommand(const QStringList& args) {
  Utf8TextStream out(stdout);
  Utf8TextStream err(stderr);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Sends the DiagData records kept in the outbox, oldest first. A record the service\n"
      "refuses for what it holds (HTTP 400, 413, 415, 422) is set aside in the outbox's\n"
      "refused/ folder and the next one is sent.");
  parser.addOption({"json", "Print one JSON object."});
  parser.addOption({"refused", "First put the records set aside in refused/ back in line for one more try."});
  AddHelpOption(parser);
  const QString usage = QStringLiteral("usage: pralix upload [--refused] [--json]\n");
  const bool parsed = parser.parse(QStringList{"pralix upload"} + args);
  if (parsed && parser.isSet("help")) {
    out << CommandHelpText(parser, usage);
    return 0;
  }
  if (!parsed || !parser.positionalArguments().isEmpty()) {
    err << parser.errorText() << "\n" << usage;
    return kUsage;
  }

  const SystemClock clock;
  QtHttpClient http;
  DiagOutbox outbox(DiagOutboxFolder(), OutboxLogTo(QDir::currentPath(), clock));
  const int putBack = parser.isSet("refused") ? outbox.refused().putBack() : 0;
  // Asked for by hand: every record, each request within the client's bound.
  const OutboxRound round = SendKeptRecords(outbox, http, DiagDataUrl(), clock, std::numeric_limits<int>::max(),
                                            std::chrono::milliseconds::max());
  const int setAside = outbox.refused().count();

  const QString folder = QDir::toNativeSeparators(outbox.folder());
  const QString refusedFolder = QDir::toNativeSeparators(outbox.refused().folder());
  if (parser.isSet("json")) {
    const QJsonObject o{{"sent", round.sent},       {"kept", round.kept},
                        {"failed", round.failed},   {"refused", round.refused},
                        {"refused_kept", setAside}, {"put_back", putBack},
                        {"outbox", folder},         {"refused_folder", refusedFolder}};
    out << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
  } else {
    if (parser.isSet("refused")) out << QStringLiteral("put back %1 from %2\n").arg(putBack).arg(refusedFolder);
    out << QStringLiteral("sent %1, kept %2, failed %3 (%4)\n").arg(round.sent).arg(round.kept).arg(round.failed).arg(folder);
    out << QStringLiteral("refused %1, set aside %2 (%3)\n").arg(round.refused).arg(setAside).arg(refusedFolder);
  }
  // Records set aside are out of the line: they wait for --refused, not for the service.
  return round.kept == 0 ? kOutboxEmpty : kRecordsLeft;
}

}  // namespace pralix
