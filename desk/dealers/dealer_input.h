#pragma once
// What the desk takes as a dealer's code and name, a printer's IBFM in an
// assignment and a rule's prefix or PIB.  Each check answers empty when the
// text will do, else the problem as one line.

#include <QString>

namespace pralix::desk {

inline constexpr int kMaxDealerNameLength = 100;

// 2 to 16 of A-Z, 0-9 and '-'.
QString DealerCodeProblem(const QString& code);
// 1 to 100 characters, not only spaces, and nothing that would break a
// line of the command line's output or hide what it shows: no control,
// zero-width or bidirectional character, no line or paragraph separator.
// Markup is text: the pages escape it.
QString DealerNameProblem(const QString& name);
// 1 to 32 ASCII letters and digits.
QString IbfmProblem(const QString& ibfm);
// A rule's IBFM prefix or PIB: 1 to 32 ASCII letters and digits.
QString RuleKeyProblem(const QString& what, const QString& key);

// The text as it may be shown in a message: hidden characters as their
// code, so that a line stays one line.
QString Shown(const QString& text);

}  // namespace pralix::desk
