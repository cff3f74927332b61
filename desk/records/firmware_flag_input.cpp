/*
 * Checks the firmware-flag command's version and reason. It returns an empty string when the text
 * is accepted, or one sentence naming the first problem found.
 */
#include "records/firmware_flag_input.h"

#include "records/hidden_characters.h"

namespace pralix::desk {
namespace {

constexpr qsizetype kMaxVersionLength = 200;
constexpr qsizetype kMaxReasonLength = 500;

// The checks run in order and stop at the first failure. First, text that is blank after trimming
// counts as empty. Next, the untrimmed text's length is checked in UTF-16 units. Last, the first
// hidden character is reported with a 1-based position. Example: "1.2\n" names a line break at
// position 4.
QString TextProblem(const QString& what, const QString& text, qsizetype maxLength) {
  if (text.trimmed().isEmpty()) return QStringLiteral("%1 is empty").arg(what);
  if (text.size() > maxLength) return QStringLiteral("%1 is longer than %2 characters").arg(what).arg(maxLength);
  if (const std::optional<HiddenCharacter> hidden = FirstHiddenCharacter(text)) {
    const bool lineBreak = hidden->character == u'\n' || hidden->character == u'\r';
    return QStringLiteral("%1 holds %2 at position %3")
        .arg(what, lineBreak ? QStringLiteral("a line break (%1)").arg(CodeOf(hidden->character))
                             : QStringLiteral("the hidden character %1").arg(CodeOf(hidden->character)))
        .arg(hidden->position + 1);
  }
  return QString();
}

}  // namespace

QString FirmwareVersionProblem(const QString& version) {
  return TextProblem(QStringLiteral("the firmware version"), version, kMaxVersionLength);
}

QString FlagReasonProblem(const QString& reason) { return TextProblem(QStringLiteral("the reason"), reason, kMaxReasonLength); }

}  // namespace pralix::desk
