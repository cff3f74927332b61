#include <QCoreApplication>
#include <QDateTime>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <iostream>

#include "cli/database_choice.h"
#include "cli/desk_commands.h"
#include "cli/health_wiring.h"
#include "cli/listen_address.h"
#include "cli/second_factor_wiring.h"
#include "cli/termination_signals.h"
#include "alerts/curl_alert_transport.h"
#include "alerts/delivery_thread.h"
#include "api/api_endpoint.h"
#include "auth/api_tokens.h"
#include "api/csv_export_page.h"
#include "auth/database_access_check.h"
#include "auth/login_endpoint.h"
#include "auth/logout_page.h"
#include "auth/people_services.h"
#include "auth/secret_text.h"
#include "auth/sessions.h"
#include "auth/sodium.h"
#include "auth/thread_pool_password_checks.h"
#include "http/desk_router.h"
#include "http/ingest_endpoint.h"
#include "http/mhd_server_adapter.h"
#include "ops/access_log.h"
#include "pages/dealers_page.h"
#include "pages/desk_pages.h"
#include "pages/people_pages.h"
#include "store/open_desk_store.h"
#include "store/open_fleet_queries.h"
#include "store/reconnecting_account_store.h"
#include "store/record_writer.h"
#include "store/sql_delivery_queue.h"
#include "store/timed_findings_sweeper.h"
#include "store/sql_fleet_export_reader.h"

namespace pralix::desk {
namespace {

// How often a stopping desk looks whether its last answers are out, and how
// long it waits at most for a request that is still arriving.
constexpr int kDrainTickMs = 20;
constexpr int kDrainLimitMs = 10000;

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// After SIGTERM: no new connections; the requests already received are
// committed and answered (two quiet looks in a row, so that bytes the kernel
// already holds are read first), then the event loop ends.
void DrainThenQuit(MhdServerAdapter& server) {
  server.stopListening();
  auto* timer = new QTimer(&server);
  auto quietLooks = std::make_shared<int>(0);
  auto waited = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, &server, [&server, timer, quietLooks, waited] {
    const bool quiet = server.unansweredCount() == 0 && !server.receivingRequest();
    *quietLooks = quiet ? *quietLooks + 1 : 0;
    *waited += kDrainTickMs;
    // After the limit only a streamed answer under way may be cut short:
    // its client sees the chunked body end without its last chunk.
    if (*quietLooks >= 2 || (*waited >= kDrainLimitMs && server.unstartedCount() == 0)) {
      timer->stop();
      QCoreApplication::quit();
    }
  });
  timer->start(kDrainTickMs);
}

const QString kDefaultListen = QStringLiteral("127.0.0.1:8080");

bool IsPublicUrl(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The alerts' delivery worker: its own thread and connection beside the
// writer's.  Its lease owner names this desk among others on one database.
std::unique_ptr<DeliveryThread> StartDeliveries(const DatabaseUrl& url, const QString& publicUrl, const QString& listen,
                                                RandomSource& random) {
  DeliveryWorkerSettings settings;
  settings.owner = QStringLiteral("%1:%2:%3")
                       .arg(QSysInfo::machineHostName())
                       .arg(QCoreApplication::applicationPid())
                       .arg(QString::fromLatin1(random.bytes(6).toHex()));
  settings.publicUrl = publicUrl;
  settings.desk = DeskAddresses{publicUrl, listen};
  auto thread = std::make_unique<DeliveryThread>(
      [url] { return OpenDeliveryQueue(url, NowMs()); }, std::make_unique<CurlAlertTransport>(), settings, NowMs,
      [](const QString& line) { QTextStream(stderr) << "pralix-desk: " << line << Qt::endl; });
  thread->start();
  return thread;
}

QString ServeProblem(const CommandArguments& arguments) {
  const QString listen = arguments.value(QStringLiteral("--listen"), kDefaultListen);
  if (!ParseListenAddress(listen)) return QStringLiteral("--listen needs HOST:PORT, not \"%1\"").arg(listen);
  for (const QString& proxy : arguments.values(QStringLiteral("--trusted-proxy")))
    if (QHostAddress(proxy).isNull())
      return QStringLiteral("--trusted-proxy needs an IP address, not \"%1\"").arg(proxy);
  const QString publicUrl = arguments.value(QStringLiteral("--public-url"));
  if (arguments.has(QStringLiteral("--public-url")) && !IsPublicUrl(publicUrl))
    return QStringLiteral("--public-url needs an http:// or https:// address, not \"%1\"").arg(publicUrl);
  return QString();
}

int RunServe(const CommandCall& call) {
  TerminationSignals termination;  // before the writer thread starts, so it inherits the blocked signals

  Console console = call.console;
  const QString listenText = call.arguments.value(QStringLiteral("--listen"), kDefaultListen);
  QString error;
  const std::optional<DatabaseUrl> url =
      ParseDatabaseUrl(ChooseDatabaseUrl(call.arguments.value(QStringLiteral("--database")), call.environment), &error);
  if (!url) {
    console.err << "pralix-desk: " << error << Qt::endl << call.usage();
    return 2;
  }
  const std::optional<ListenAddress> listen = ParseListenAddress(listenText);
  IngestSettings settings;
  for (const QString& proxy : call.arguments.values(QStringLiteral("--trusted-proxy")))
    settings.trustedProxies += QHostAddress(proxy);

  // No context: the writer answers each record from its own thread.
  RecordWriter writer([url = *url] { return OpenDeskStore(url, NowMs()); }, nullptr);
  try {
    writer.start();
  } catch (const StoreFailure& failure) {
    console.err << "pralix-desk: " << failure.message() << Qt::endl;
    return 1;
  }
  // The findings time brings (not-seen, runs-out-soon), every minute on a
  // thread and connection of their own; stopped when serve returns.
  TimedFindingsSweeper sweeper([url = *url] { return OpenMigratedConnection(url, NowMs()); }, NowMs,
                               std::chrono::minutes(1),
                               [](const QString& line) { std::cerr << "pralix-desk: " << line.toStdString() << std::endl; });
  sweeper.start();

  // The gate's and the pages' connections are the event loop's own; the
  // writer has migrated the schema by now.
  SodiumRandom random;
  SodiumPasswordHasher hasher;
  const std::unique_ptr<AccountStore> accounts = OpenReconnectingAccountStore(*url);
  Sessions sessions(*accounts, random, NowMs);
  ApiTokens tokens(*accounts, NowMs);
  DatabaseAccessCheck access(sessions, tokens);
  LoginService logins(*accounts, sessions, NowMs, ThrottleRule{}, hasher.hash(NewSecret(random)));
  ThreadPoolPasswordChecks passwordChecks(hasher);
  LoginEndpoint login(logins, passwordChecks, random, settings.trustedProxies);
  // The people pages, the sign-in's and sign-out's audit entries.
  const std::unique_ptr<PeopleServices> people = OpenPeopleServices(*url, hasher, random, NowMs, settings.trustedProxies);
  login.noteSignInsIn(*people->audit);
  IngestEndpoint endpoint(writer, settings, NowMs);
  const std::unique_ptr<FleetQueries> fleet = OpenFleetQueries(*url);

  DeskRouter router(endpoint, login, access);
  router.addPage(PathMatch::Exact, QLatin1String(kLogoutPath),
                 std::make_shared<LogoutPage>(sessions, settings.trustedProxies, people->audit.get()), PageAccess::Session,
                 {"POST"});
  router.setApi(std::make_shared<ApiEndpoint>(*fleet, NowMs));
  auto csvExport = std::make_shared<CsvExportPage>([url = *url] { return OpenFleetExportReader(url); }, NowMs);
  csvExport->noteExportsIn(*people->audit);
  router.addPage(PathMatch::Exact, QStringLiteral("/printers.csv"), csvExport);
  AddDeskPages(router, PageContext{*url, NowMs});
  // The code after the password for a person with a second factor, and its set-up on /account.
  SecondFactorWiring secondFactor(*accounts, random, hasher, logins, *people->audit, settings.trustedProxies, NowMs);
  secondFactor.addTo(login, router);
  AddPeoplePages(router, *people, settings.trustedProxies, {secondFactor.accountSection()});
  AddDealersPage(router, *url, *people->audit, NowMs);
  // Declared before the server: the library reaches them until the server
  // is gone.
  HealthWiring health(*url, NowMs);
  std::unique_ptr<AccessLog> accessLog;
  MhdServerAdapter server(router, HttpLimits{}, settings.trustedProxies, NowMs);
  // The ingest needs nothing of the event loop: a record goes from the
  // library's thread to the writer's and is answered from there.
  server.handleOnLibraryThread(QLatin1String(kDiagDataPath));
  health.addTo(router, server);
  accessLog = std::make_unique<AccessLog>(router.exactPaths(), settings.trustedProxies, NowMs,
                                          [](const QByteArray& line) {
                                            // One write per line: stdio's lock keeps lines whole.
                                            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
                                            std::fflush(stdout);
                                          });
  server.observeWith(accessLog.get());
  if (!server.listenOn(listen->address, listen->port, &error)) {
    console.err << "pralix-desk: cannot listen on " << listenText << ": " << error << Qt::endl;
    writer.stop();
    return 1;
  }
  ListenAddress bound = *listen;
  bound.port = server.port();
  console.out << "listening on " << bound.url() << Qt::endl;
  const std::unique_ptr<DeliveryThread> deliveries =
      StartDeliveries(*url, call.arguments.value(QStringLiteral("--public-url")),
                      bound.url().mid(bound.url().indexOf(QLatin1String("//")) + 2), random);

  bool stopping = false;
  QObject::connect(&termination, &TerminationSignals::received, &server, [&server, &stopping, &health](int) {
    if (stopping) return;
    stopping = true;
    health.stopping();
    DrainThenQuit(server);
  });
  QCoreApplication::exec();
  deliveries->stop();  // the send under way finishes; what is claimed goes back
  writer.stop();
  return 0;
}

}  // namespace

CommandTable ServeCommands() {
  CommandRow serve;
  serve.words = QStringLiteral("serve");
  serve.summary = QStringLiteral("receive and store DiagData records");
  serve.options = {Valued(QStringLiteral("--listen"), QStringLiteral("HOST:PORT"),
                          QStringLiteral("default 127.0.0.1:8080; port 0 picks a free port")),
                   DatabaseOption(),
                   Valued(QStringLiteral("--public-url"), QStringLiteral("URL"),
                          QStringLiteral("the desk's address as others reach it, for links in alerts")),
                   Repeatable(QStringLiteral("--trusted-proxy"), QStringLiteral("ADDRESS"),
                              QStringLiteral("a proxy whose X-Forwarded-For names the client"))};
  serve.description = QStringLiteral("Receives DiagData records on POST /dijagnostika and stores them.\n");
  serve.check = ServeProblem;
  serve.run = RunServe;
  return {serve};
}

}  // namespace pralix::desk
