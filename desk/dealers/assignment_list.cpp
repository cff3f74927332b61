/*
 * Three front ends feed entries one at a time into a Collector: command-line arguments, typed
 * lines and a semicolon-separated file. The Collector validates each IBFM and dealer code, keeps
 * each IBFM once and records the line it came from. The first problem turns the whole result into
 * Failed's error-only list, so a caller gets every assignment or none. The file reader also
 * rejects bytes that are not UTF-8, naming the first bad line through FirstLineNotUtf8.
 */
#include "dealers/assignment_list.h"

#include <QHash>
#include <QStringDecoder>

#include "dealers/dealer_input.h"

namespace pralix::desk {
namespace {

// Collects assignments, one per IBFM, and remembers where each came from.
class Collector {
 public:
  // Empty when taken; else the problem, without the line.
  QString add(const QString& ibfm, const QString& dealer, int line) {
    QString problem = IbfmProblem(ibfm);
    if (problem.isEmpty()) problem = DealerCodeProblem(dealer);
    if (!problem.isEmpty()) return problem;
    const auto earlier = indexOf_.constFind(ibfm);
    if (earlier != indexOf_.constEnd()) {
      const Assignment& first = list_.assignments[*earlier];
      if (first.dealer == dealer) return QString();
      return QStringLiteral("%1 is named with %2 here and with %3 on line %4")
          .arg(ibfm, dealer, first.dealer)
          .arg(list_.lines[*earlier]);
    }
    // indexOf_ maps an IBFM to its position, which is the same index in both assignments and
    // lines, so the two vectors stay parallel.
    indexOf_.insert(ibfm, list_.assignments.size());
    list_.assignments.push_back({ibfm, dealer});
    list_.lines.push_back(line);
    return QString();
  }

  AssignmentList take() { return std::move(list_); }

 private:
  AssignmentList list_;
  QHash<QString, std::size_t> indexOf_;
};

AssignmentList Failed(const QString& error) {
  AssignmentList list;
  list.error = error;
  return list;
}

// A spreadsheet may quote a field: "AG123456".
QString Field(const QString& text) {
  QString field = text.trimmed();
  // Both quotes are needed and the field must have at least two characters, so a lone quote is
  // kept as it is.
  if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
    field = field.mid(1, field.size() - 2).trimmed();
  return field;
}

bool IsHeader(const QStringList& fields) {
  return fields.size() == 2 && Field(fields[0]).compare(QLatin1String("ibfm"), Qt::CaseInsensitive) == 0 &&
         Field(fields[1]).compare(QLatin1String("dealer"), Qt::CaseInsensitive) == 0;
}

}  // namespace

AssignmentList AssignmentsFromArguments(const QString& dealer, const QStringList& ibfms) {
  Collector collector;
  for (qsizetype i = 0; i < ibfms.size(); ++i) {
    const QString problem = collector.add(ibfms[i], dealer, int(i + 1));
    if (!problem.isEmpty()) return Failed(problem);
  }
  return collector.take();
}

AssignmentList AssignmentsFromLines(const QString& dealer, const QString& text) {
  Collector collector;
  int number = 0;
  // Every line, empty or not, advances the count, so the numbers match the text box; trimming also
  // drops a trailing CR.
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    ++number;
    const QString ibfm = line.trimmed().toString();
    if (ibfm.isEmpty()) continue;
    const QString problem = collector.add(ibfm, dealer, number);
    if (!problem.isEmpty()) return Failed(QStringLiteral("line %1: %2").arg(number).arg(problem));
  }
  return collector.take();
}

// The number of the first line that is not UTF-8.
int FirstLineNotUtf8(QByteArrayView bytes) {
  int number = 1;
  // Each line is decoded on its own with a fresh decoder. A newline byte never occurs inside a
  // UTF-8 multibyte sequence, so splitting there cannot break a valid character.
  for (qsizetype start = 0; start <= bytes.size(); ++number) {
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0) end = bytes.size();
    QStringDecoder decoder(QStringDecoder::Utf8);
    (void)QString(decoder(bytes.sliced(start, end - start)));
    if (decoder.hasError()) return number;
    start = end + 1;
  }
  return number;
}

AssignmentList AssignmentsFromFile(const QByteArray& bytes) {
  QByteArrayView content(bytes);
  if (content.startsWith("\xEF\xBB\xBF")) content = content.sliced(3);
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder(content);
  if (decoder.hasError()) return Failed(QStringLiteral("line %1 is not UTF-8 text").arg(FirstLineNotUtf8(content)));
  Collector collector;
  bool firstLine = true;
  int number = 0;
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    ++number;
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.trimmed().isEmpty()) continue;
    const QStringList fields = line.toString().split(QLatin1Char(';'));
    // Only the first non-blank line may be the header; a later ibfm;dealer line is parsed as data
    // and fails as a bad IBFM.
    const bool header = firstLine && IsHeader(fields);
    firstLine = false;
    if (header) continue;
    // Splitting always gives at least one field, so the message reads "1 field" for one field and,
    // for example, "3 fields" for three.
    if (fields.size() != 2)
      return Failed(QStringLiteral("line %1 has %2 field%3; IBFM;DEALER expected")
                        .arg(number)
                        .arg(fields.size())
                        .arg(fields.size() == 1 ? QString() : QStringLiteral("s")));
    const QString problem = collector.add(Field(fields[0]), Field(fields[1]), number);
    if (!problem.isEmpty()) return Failed(QStringLiteral("line %1: %2").arg(number).arg(problem));
  }
  return collector.take();
}

}  // namespace pralix::desk
