/*
 * Turns the dealer store's summaries and rules into what the command line prints: one compact JSON
 * array ending in a newline for programs, or one text line per entry for people. Both forms keep
 * the order of the vectors and add no header, so an empty vector gives "[]" plus a newline, or an
 * empty string.
 */
#include "dealers/dealer_listing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "dealers/dealer_input.h"

namespace pralix::desk {
namespace {

QByteArray Lines(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n'; }

}  // namespace

QByteArray DealersJson(const std::vector<DealerSummary>& dealers) {
  QJsonArray array;
  for (const DealerSummary& dealer : dealers)
    array.append(QJsonObject{{QStringLiteral("code"), dealer.code},
                             {QStringLiteral("name"), dealer.name},
                             {QStringLiteral("printers"), dealer.printers},
                             {QStringLiteral("users"), dealer.users}});
  return Lines(array);
}

QByteArray RulesJson(const std::vector<DealerRule>& rules) {
  QJsonArray array;
  for (const DealerRule& rule : rules) {
    QJsonObject object{{QStringLiteral("id"), rule.id}, {QStringLiteral("dealer"), rule.dealer}};
    // An empty PIB is taken to mean a prefix rule, and the object carries only the key that
    // applies.
    if (rule.pib.isEmpty()) object.insert(QStringLiteral("ibfm_prefix"), rule.ibfmPrefix);
    else object.insert(QStringLiteral("pib"), rule.pib);
    array.append(object);
  }
  return Lines(array);
}

QString DealersTable(const std::vector<DealerSummary>& dealers) {
  qsizetype width = 0;
  // The widest code sets the padding. With codes "AB" and "ACME-1" the width is 6, and arg's
  // negative field width pads on the right, so "AB" becomes "AB" plus four spaces and the printers
  // column lines up.
  for (const DealerSummary& dealer : dealers) width = std::max(width, dealer.code.size());
  QString text;
  for (const DealerSummary& dealer : dealers)
    text += QStringLiteral("%1  printers %2  users %3  %4\n")
                .arg(dealer.code, -int(width))
                .arg(dealer.printers)
                .arg(dealer.users)
                .arg(Shown(dealer.name));
  return text;
}

QString RulesTable(const std::vector<DealerRule>& rules) {
  QString text;
  for (const DealerRule& rule : rules)
    text += QStringLiteral("%1  %2  %3\n")
                .arg(rule.id)
                .arg(rule.dealer)
                .arg(rule.pib.isEmpty() ? QStringLiteral("ibfm-prefix ") + rule.ibfmPrefix : QStringLiteral("pib ") + rule.pib);
  return text;
}

}  // namespace pralix::desk
