/*
 * Checks dealer codes, dealer names, IBFMs and rule keys. Each check returns an empty string for
 * acceptable input and otherwise a one-line message, with the offending text passed through Shown
 * so that hidden characters are visible.
 */
#include "dealers/dealer_input.h"

#include <QList>

#include "records/access_scope.h"
#include "records/hidden_characters.h"

namespace pralix::desk {
namespace {

bool BreaksALine(QChar c) {
  // U+2028 and U+2029 are Unicode's line and paragraph separators, and format characters are
  // refused as well as whatever IsHiddenCharacter counts.
  return IsHiddenCharacter(c) || c == QChar(0x2028) || c == QChar(0x2029) || c.category() == QChar::Other_Format;
}

}  // namespace

QString Shown(const QString& text) { return ShowHiddenCharacters(text); }

QString DealerCodeProblem(const QString& code) {
  if (IsDealerCode(code)) return QString();
  return QStringLiteral("\"%1\" is not a dealer code: 2 to 16 of A-Z, 0-9 and -").arg(Shown(code));
}

QString DealerNameProblem(const QString& name) {
  if (name.trimmed().isEmpty()) return QStringLiteral("the dealer's name is empty");
  // The length counts code points, so a character outside the Basic Multilingual Plane counts once
  // even though it is two QChars.
  if (name.toUcs4().size() > kMaxDealerNameLength)
    return QStringLiteral("the dealer's name is longer than %1 characters").arg(kMaxDealerNameLength);
  for (const QChar c : name)
    if (BreaksALine(c))
      return QStringLiteral("the dealer's name holds a line break or a hidden character (%1)").arg(CodeOf(c));
  return QString();
}

QString IbfmProblem(const QString& ibfm) {
  if (IsAssignableIbfm(ibfm)) return QString();
  return QStringLiteral("\"%1\" is not an IBFM: 1 to 32 letters and digits").arg(Shown(ibfm));
}

QString RuleKeyProblem(const QString& what, const QString& key) {
  // Rule keys follow the same rule as an assignable IBFM; what names the kind of key in the
  // message.
  if (IsAssignableIbfm(key)) return QString();
  return QStringLiteral("\"%1\" is not %2: 1 to 32 letters and digits").arg(Shown(key), what);
}

}  // namespace pralix::desk
