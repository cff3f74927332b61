#pragma once
// The printers one "dealer assign" gives to dealers: from the command line
// (one dealer, many IBFMs) or from a file of lines "IBFM;DEALER".  Either
// way a list is taken whole or not at all: the first bad entry is named
// (by its line in a file) and nothing is assigned.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "dealers/dealer_store.h"

namespace pralix::desk {

struct AssignmentList {
  std::vector<Assignment> assignments;  // each IBFM once, in the order first named
  std::vector<int> lines;               // the line (or argument) each came from, from 1
  QString error;                        // the first problem; then assignments is empty

  bool ok() const { return error.isEmpty(); }
};

// dealer's printers named on the command line.
AssignmentList AssignmentsFromArguments(const QString& dealer, const QStringList& ibfms);

// dealer's printers typed one a line (a form's text box): CRLF taken,
// empty lines skipped, a bad IBFM named by its line.
AssignmentList AssignmentsFromLines(const QString& dealer, const QString& text);

// A file's bytes: UTF-8, a byte-order mark and CRLF line ends taken; an
// optional first line "ibfm;dealer" (any case); empty lines skipped.  A
// line with other than two fields, an IBFM or dealer code that is not one,
// or an IBFM named again with another dealer is an error naming its line.
// The same IBFM and dealer twice count once.
AssignmentList AssignmentsFromFile(const QByteArray& bytes);

}  // namespace pralix::desk
