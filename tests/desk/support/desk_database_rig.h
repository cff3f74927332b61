#pragma once
// A command of the real pralix-desk on a test's database, and what the
// database then holds, read on the test's own connection.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "support/desk_process.h"

namespace pralix::desk::test {

// pralix-desk ARGS --database URL, with input on its standard input (a
// pipe, closed after it), to its end.
DeskRun RunDeskOn(const QString& databaseUrl, const QStringList& args, const QByteArray& input = QByteArray());

// The first column of the first row; an invalid QVariant when there is none.
QVariant SqlValue(const QString& databaseUrl, const QString& sql);
// Every row, its columns joined by '|', NULL as nullAs; a statement or
// connection that failed gives one row "failed: ...".
QStringList SqlRows(const QString& databaseUrl, const QString& sql, const QString& nullAs = QStringLiteral("NULL"));

}  // namespace pralix::desk::test
