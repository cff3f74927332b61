// "channel" and "rule": where the desk sends its alerts and which findings
// go there.  Exit status 0 done; 1 refused (a bad name, URL or address, an
// unknown dealer, channel or finding) or the database failed, or for
// "channel test" the test not delivered; 2 a usage error.

#include <QDateTime>
#include <QFileInfo>

#include "alerts/alert_event.h"
#include "alerts/alert_input.h"
#include "alerts/alert_listing.h"
#include "alerts/channel_send.h"
#include "alerts/channel_settings.h"
#include "alerts/curl_alert_transport.h"
#include "alerts/password_file.h"
#include "alerts/webhook_signature.h"
#include "auth/sodium.h"
#include "cli/command_database.h"
#include "cli/desk_commands.h"
#include "cli/fixed_row.h"
#include "dealers/dealer_input.h"
#include "records/finding_names.h"
#include "store/desk_store.h"
#include "store/sql_alert_store.h"

namespace pralix::desk {
namespace {

// The wall clock in milliseconds, used for creation times, test events and delivery notes.
qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

const QString kJsonOption = QStringLiteral("--json");
const QString kDealerOption = QStringLiteral("--dealer");
const QString kToOption = QStringLiteral("--to");
const QString kSmtpOption = QStringLiteral("--smtp");
const QString kStartTlsOption = QStringLiteral("--starttls");
const QString kFromOption = QStringLiteral("--from");
const QString kUserOption = QStringLiteral("--user");
const QString kPasswordFileOption = QStringLiteral("--password-file");
const QString kChannelOption = QStringLiteral("--channel");
const QString kFindingOption = QStringLiteral("--finding");
const QString kDaysOption = QStringLiteral("--days");

// The command line knows where a desk answers only by default: serve's
// --public-url and --listen are the serving desk's, which refuses a webhook
// to itself when it sends.
DeskAddresses KnownDeskAddresses() { return {QString(), QStringLiteral("127.0.0.1:8080")}; }

// Opens the alert store with the current time and runs action on it. A StoreFailure becomes one
// refused line, and the store closes when the unique_ptr leaves scope.
int WithAlerts(const CommandCall& call, Opening opening, const std::function<int(SqlAlertStore&)>& action) {
  int status = 0;
  const std::optional<DatabaseUrl> url = CommandDatabase(call, opening, status);
  if (!url) return status;
  try {
    const std::unique_ptr<SqlAlertStore> store = OpenAlertStore(*url, NowMs());
    return action(*store);
  } catch (const StoreFailure& failure) {
    return Refuse(call.console, failure.message());
  }
}

// The dealer named by --dealer (null: the admins'), or the problem.
QString DealerProblem(const CommandArguments& arguments) {
  // Without --dealer there is no problem: the channel is the admins'.
  if (!arguments.has(kDealerOption)) return QString();
  return DealerCodeProblem(arguments.value(kDealerOption));
}

QString DealerOf(const CommandArguments& arguments) {
  // A missing --dealer gives a null string, meaning the admins' channel.
  return arguments.has(kDealerOption) ? arguments.value(kDealerOption) : QString();
}

int AddChannel(const CommandCall& call, AlertChannel channel, const QString& shownAfter) {
  return WithAlerts(call, Opening::MayCreate, [&](SqlAlertStore& store) {
    // Each outcome is handled; only Added goes on to print.
    switch (store.addChannel(channel)) {
      case ChannelAdding::NoSuchDealer:
        return Refuse(call.console, QStringLiteral("no dealer %1; no channel added").arg(channel.dealer));
      case ChannelAdding::Duplicate:
        return Refuse(call.console, QStringLiteral("a channel %1 exists already; no channel added").arg(channel.name));
      case ChannelAdding::Added: break;
    }
    // shownAfter follows the success line: the signing secret for a webhook, nothing for e-mail.
    call.console.out << "added " << channel.kind << " channel " << channel.name << Qt::endl << shownAfter;
    return 0;
  });
}

int AddWebhookChannel(const CommandCall& call) {
  // The row takes exactly two arguments, so both positions exist.
  const QString name = call.arguments.positional.at(0);
  const QString url = call.arguments.positional.at(1);
  // Checks run in order and the first problem wins; all of them come before the database is
  // opened.
  QString problem = AlertNameProblem(QStringLiteral("channel"), name);
  if (problem.isEmpty()) problem = WebhookUrlProblem(url, KnownDeskAddresses());
  if (problem.isEmpty()) problem = DealerProblem(call.arguments);
  if (!problem.isEmpty()) return Refuse(call.console, problem + QStringLiteral("; no channel added"));
  SodiumRandom random;
  AlertChannel channel;
  channel.name = name;
  channel.kind = QStringLiteral("webhook");
  channel.dealer = DealerOf(call.arguments);
  channel.settings = SettingsJson(WebhookSettings{url});
  // The secret is made from kWebhookKeyBytes fresh random bytes by WebhookSecretFor.
  channel.secret = WebhookSecretFor(random.bytes(kWebhookKeyBytes));
  channel.createdMs = NowMs();
  // The secret is shown this once; the receiver checks signatures with it.
  return AddChannel(call, channel, QStringLiteral("signing secret (shown only now): %1\n").arg(channel.secret));
}

// --to A,B --to C: every address, in order.
QStringList Recipients(const CommandArguments& arguments) {
  // Addresses are trimmed and a repeat is dropped: --to "a, b" --to a gives a, b.
  QStringList to;
  for (const QString& value : arguments.values(kToOption))
    for (const QString& address : value.split(QLatin1Char(',')))
      if (!to.contains(address.trimmed())) to += address.trimmed();
  return to;
}

QString EmailChannelProblem(const CommandArguments& arguments) {
  // Exactly one of the two options given is refused.
  if (arguments.has(kUserOption) != arguments.has(kPasswordFileOption))
    return QStringLiteral("--user and --password-file go together");
  const QString smtp = arguments.value(kSmtpOption);
  // The scheme is compared without regard to case, so "SMTPS:" counts too.
  if (arguments.has(kStartTlsOption) && smtp.startsWith(QLatin1String("smtps:"), Qt::CaseInsensitive))
    return QStringLiteral("--starttls is for smtp://; smtps:// is TLS from the start");
  return QString();
}

int AddEmailChannel(const CommandCall& call) {
  EmailSettings settings;
  const QString name = call.arguments.positional.at(0);
  QString problem = AlertNameProblem(QStringLiteral("channel"), name);
  settings.to = Recipients(call.arguments);
  // Only the first bad address is reported; once problem is set the rest are not checked.
  for (const QString& to : settings.to)
    if (problem.isEmpty()) problem = EmailAddressProblem(to);
  if (problem.isEmpty()) {
    // ParseSmtpServer writes its problem into problem; the server is kept only when it parsed.
    const std::optional<SmtpServer> server = ParseSmtpServer(call.arguments.value(kSmtpOption), &problem);
    if (server) settings.server = *server;
  }
  settings.startTls = call.arguments.has(kStartTlsOption);
  settings.from = call.arguments.value(kFromOption);
  // An empty sender is not checked.
  if (problem.isEmpty() && !settings.from.isEmpty()) problem = EmailAddressProblem(settings.from);
  settings.user = call.arguments.value(kUserOption);
  if (problem.isEmpty() && call.arguments.has(kPasswordFileOption)) {
    // Kept by its absolute path: the desk that sends may run elsewhere.
    settings.passwordFile = QFileInfo(call.arguments.value(kPasswordFileOption)).absoluteFilePath();
    // The file is read now only to learn its problem; the settings keep the path, not the
    // password.
    problem = ReadPasswordFile(settings.passwordFile).problem;
  }
  // The dealer's form is checked last, and its existence by the store's NoSuchDealer.
  if (problem.isEmpty()) problem = DealerProblem(call.arguments);
  if (!problem.isEmpty()) return Refuse(call.console, problem + QStringLiteral("; no channel added"));
  AlertChannel channel;
  channel.name = name;
  channel.kind = QStringLiteral("email");
  channel.dealer = DealerOf(call.arguments);
  channel.settings = SettingsJson(settings);
  channel.createdMs = NowMs();
  // An e-mail channel has no secret to show afterwards.
  return AddChannel(call, channel, QString());
}

int ListChannels(const CommandCall& call) {
  return WithAlerts(call, Opening::Existing, [&](SqlAlertStore& store) {
    const std::vector<AlertChannel> channels = store.channels();
    // --json chooses ChannelsJson; otherwise the table.
    if (call.arguments.has(kJsonOption)) call.console.out << ChannelsJson(channels);
    else call.console.out << ChannelsTable(channels);
    return 0;
  });
}

int RemoveChannel(const CommandCall& call) {
  const QString name = call.arguments.positional.at(0);
  return WithAlerts(call, Opening::Existing, [&](SqlAlertStore& store) {
    // The count of rules removed with the channel, or nothing when there was no such channel.
    const std::optional<qint64> rules = store.removeChannel(name);
    if (!rules) return Refuse(call.console, QStringLiteral("no channel %1").arg(Shown(name)));
    call.console.out << "removed channel " << name;
    // One rule reads " and its rule", three read " and its 3 rules"; with none nothing is added.
    if (*rules > 0) call.console.out << " and its " << (*rules == 1 ? QStringLiteral("rule") : QStringLiteral("%1 rules").arg(*rules));
    call.console.out << Qt::endl;
    return 0;
  });
}

// Sends a test event at once and waits for the answer; what came of it is
// the channel's last delivery or last error, as for any event.
int TestChannel(const CommandCall& call) {
  const QString name = call.arguments.positional.at(0);
  return WithAlerts(call, Opening::Existing, [&](SqlAlertStore& store) {
    const std::optional<AlertChannel> channel = store.channel(name);
    if (!channel) return Refuse(call.console, QStringLiteral("no channel %1").arg(Shown(name)));
    SodiumRandom random;
    CurlAlertTransport transport;
    const qint64 now = NowMs();
    // "test_" followed by 24 hex digits from 12 random bytes.
    const QString webhookId = QStringLiteral("test_") + QString::fromLatin1(random.bytes(12).toHex());
    const SendOutcome outcome =
        SendToChannel(*channel, TestEvent(channel->name, now), webhookId, SendContext{QString(), KnownDeskAddresses(), now},
                      transport);
    // The attempt is noted before the outcome is judged, so a failed test is recorded too.
    store.noteAttempt(channel->id, NowMs(), outcome.error);
    // An undelivered test exits with Refuse's status and carries the transport's error.
    if (!outcome.delivered()) return Refuse(call.console, QStringLiteral("test to %1 not delivered: %2").arg(name, outcome.error));
    call.console.out << "test delivered to " << name << Qt::endl;
    return 0;
  });
}

QStringList FindingsOf(const CommandArguments& arguments) {
  QStringList findings;
  // --finding a,b --finding c gives a, b, c; unlike Recipients, repeats are kept.
  for (const QString& value : arguments.values(kFindingOption)) findings += value.split(QLatin1Char(','));
  return findings;
}

int AddRule(const CommandCall& call) {
  AlertRule rule;
  rule.name = call.arguments.positional.at(0);
  rule.channel = call.arguments.value(kChannelOption);
  rule.findings = FindingsOf(call.arguments);
  rule.createdMs = NowMs();
  // Every check here runs before the database is opened; whether the channel exists is left to the
  // store.
  QString problem = AlertNameProblem(QStringLiteral("rule"), rule.name);
  if (problem.isEmpty()) problem = RuleFindingsProblem(rule.findings);
  if (problem.isEmpty() && call.arguments.has(kDaysOption)) {
    // --days is parsed only when given; otherwise rule.days keeps what AlertRule starts with.
    rule.days = ParseRuleDays(call.arguments.value(kDaysOption), &problem);
    bool anyTakesDays = false;
    // It is enough that one named finding takes days.
    for (const QString& finding : rule.findings) anyTakesDays = anyTakesDays || FindingTakesDays(finding);
    // A bad number is reported first; only a valid one is then refused for a rule whose findings
    // take no days.
    if (problem.isEmpty() && !anyTakesDays)
      problem = QStringLiteral("--days is for runs-out-soon and not-seen, which the rule does not name");
  }
  if (!problem.isEmpty()) return Refuse(call.console, problem + QStringLiteral("; no rule added"));
  // A rule needs an existing database, where its channel must already be.
  return WithAlerts(call, Opening::Existing, [&](SqlAlertStore& store) {
    switch (store.addRule(rule)) {
      case AlertRuleAdding::NoSuchChannel:
        // The channel named by --channel is not in the store.
        return Refuse(call.console, QStringLiteral("no channel %1; no rule added").arg(Shown(rule.channel)));
      case AlertRuleAdding::Duplicate:
        return Refuse(call.console, QStringLiteral("a rule %1 exists already; no rule added").arg(rule.name));
      case AlertRuleAdding::Added: break;
    }
    call.console.out << "added rule " << rule.name << Qt::endl;
    return 0;
  });
}

int ListRules(const CommandCall& call) {
  return WithAlerts(call, Opening::Existing, [&](SqlAlertStore& store) {
    const std::vector<AlertRule> rules = store.rules();
    if (call.arguments.has(kJsonOption)) call.console.out << AlertRulesJson(rules);
    else call.console.out << AlertRulesTable(rules);
    return 0;
  });
}

int RemoveRule(const CommandCall& call) {
  const QString name = call.arguments.positional.at(0);
  return WithAlerts(call, Opening::Existing, [&](SqlAlertStore& store) {
    // removeRule gives false when no rule has that name.
    if (!store.removeRule(name)) return Refuse(call.console, QStringLiteral("no rule %1").arg(Shown(name)));
    call.console.out << "removed rule " << name << Qt::endl;
    return 0;
  });
}

}  // namespace

CommandTable AlertCommands() {
  // One --json flag and one --dealer option serve several rows.
  const OptionSpec json = Flag(kJsonOption);
  const OptionSpec dealer = Valued(kDealerOption, QStringLiteral("CODE"), QStringLiteral("the dealer's channel; default: the admins'"));

  // A help-only row: no run, just words and text.
  CommandRow channels;
  channels.words = QStringLiteral("channel");
  channels.summary = QStringLiteral("where alerts go: webhooks and e-mail");
  channels.description = QStringLiteral(
      "A channel hears the printers of its dealer, or every printer when it is the\n"
      "admins'.  NAME: 1 to 64 characters without markup or line breaks.  A webhook\n"
      "is signed as Standard Webhooks has it, with the secret shown when it is added.\n"
      "remove takes the channel's rules with it.  test sends a test event at once\n"
      "and exits 0 when it was delivered, 1 with the error.\n");

  // Exactly one argument, NAME, and the e-mail settings as options.
  CommandRow email = FixedRow(QStringLiteral("channel add email"), QStringLiteral("NAME"), 1,
                         {Repeatable(kToOption, QStringLiteral("ADDR[,ADDR]"), QStringLiteral("the recipients")),
                          Required(kSmtpOption, QStringLiteral("URL"), QStringLiteral("smtp://HOST:PORT or smtps://HOST:PORT")),
                          Flag(kStartTlsOption, QStringLiteral("require STARTTLS on smtp://")),
                          Valued(kFromOption, QStringLiteral("ADDR"), QStringLiteral("the sender; default pralix-desk@localhost")),
                          Valued(kUserOption, QStringLiteral("USER"), QStringLiteral("log in as USER")),
                          Valued(kPasswordFileOption, QStringLiteral("FILE"),
                                 QStringLiteral("the password, in a file only its owner may read")),
                          dealer, DatabaseOption()},
                         AddEmailChannel);
  // options[0] is --to. Making it required means at least one recipient, and it relies on --to
  // staying first in the list.
  email.options[0].required = true;
  // EmailChannelProblem judges the pairing of --user with --password-file and --starttls with the
  // scheme.
  email.check = EmailChannelProblem;

  CommandRow rules;
  rules.words = QStringLiteral("rule");
  rules.summary = QStringLiteral("which findings go to which channel");
  rules.description = QStringLiteral(
      "A rule sends the events of the findings it names to its channel: free-z-below-45,\n"
      "runs-out-soon, clock-off, articles-over-3000, unknown-serial, unknown-firmware,\n"
      "faulty-firmware, not-seen, pib-changed, firmware-changed.  --days N: the\n"
      "threshold of runs-out-soon and not-seen, 90 when not given.\n");

  // --channel is already Required; --finding is made required below.
  CommandRow addRule = FixedRow(QStringLiteral("rule add"), QStringLiteral("NAME"), 1,
                           {Required(kChannelOption, QStringLiteral("CHANNEL")),
                            Repeatable(kFindingOption, QStringLiteral("FINDING[,FINDING]")),
                            Valued(kDaysOption, QStringLiteral("N"), QStringLiteral("days for runs-out-soon and not-seen")),
                            DatabaseOption()},
                           AddRule);
  // options[1] is --finding, so a rule names at least one finding; this index depends on the order
  // above.
  addRule.options[1].required = true;

  // Each group's help row comes before the commands under it.
  return {
      channels,
      FixedRow(QStringLiteral("channel add webhook"), QStringLiteral("NAME URL"), 2, {dealer, DatabaseOption()}, AddWebhookChannel),
      email,
      FixedRow(QStringLiteral("channel list"), QString(), 0, {json, DatabaseOption()}, ListChannels),
      FixedRow(QStringLiteral("channel remove"), QStringLiteral("NAME"), 1, {DatabaseOption()}, RemoveChannel),
      FixedRow(QStringLiteral("channel test"), QStringLiteral("NAME"), 1, {DatabaseOption()}, TestChannel),
      rules,
      addRule,
      FixedRow(QStringLiteral("rule list"), QString(), 0, {json, DatabaseOption()}, ListRules),
      FixedRow(QStringLiteral("rule remove"), QStringLiteral("NAME"), 1, {DatabaseOption()}, RemoveRule),
  };
}

}  // namespace pralix::desk
