/*
 * Keeps open_findings and the finding event log in step. The caller prepares the read of a
 * printer's open findings once and reuses it. Opening and resolving each change one row and append
 * an event only when that change actually happened. Every statement runs on the caller's
 * connection and transaction, so a row and its event commit or roll back together.
 */
#include "store/open_findings.h"

#include <QSqlQuery>

#include "records/finding_names.h"
#include "store/finding_event_log.h"

namespace pralix::desk {
namespace {

// Binds the three key columns in the order ibfm, finding, days, which every VALUES and WHERE list
// here uses.
void BindKey(QSqlQuery& query, const QString& ibfm, const FindingKey& key) {
  query.addBindValue(Text(ibfm));
  query.addBindValue(Text(key.finding));
  query.addBindValue(key.days);
}

FindingEvent EventOf(const FindingOccasion& occasion, const FindingKey& key, const char* type) {
  FindingEvent event;
  event.ibfm = occasion.ibfm;
  event.dealer = occasion.dealer;
  event.type = QLatin1String(type);
  event.finding = key.finding;
  event.days = key.days;
  event.recordId = occasion.recordId;
  event.happenedAtMs = occasion.atMs;
  return event;
}

}  // namespace

QString OpenFindingsStatement() { return QStringLiteral("SELECT finding, days FROM open_findings WHERE ibfm = ?"); }

// Reads every row before finish(), which leaves the prepared statement ready to be bound for the
// next printer.
FindingSet OpenFindingsOf(QSqlQuery& prepared, const QString& ibfm) {
  prepared.addBindValue(Text(ibfm));
  Execute(prepared);
  FindingSet open;
  while (prepared.next()) open.insert({prepared.value(0).toString(), prepared.value(1).toInt()});
  prepared.finish();
  return open;
}

bool OpenFindingOnce(const SqlConnection& connection, const FindingOccasion& occasion, const FindingKey& key) {
  // The row first, with no event yet: only the transaction whose row went
  // in writes the event.
  QSqlQuery claim(connection.database());
  // ON CONFLICT DO NOTHING with RETURNING yields a row only when this insert added it, so next()
  // tells a new finding from one that is already open. opened_event is 0 until the event's id is
  // known.
  Prepare(claim, QStringLiteral("INSERT INTO open_findings (ibfm, finding, days, opened_event, opened_at)"
                                " VALUES (?, ?, ?, 0, ?) ON CONFLICT (ibfm, finding, days) DO NOTHING RETURNING ibfm"));
  BindKey(claim, occasion.ibfm, key);
  claim.addBindValue(qlonglong(occasion.atMs));
  Execute(claim);
  const bool claimed = claim.next();
  claim.finish();
  if (!claimed) return false;
  // The event is appended before the row is updated, because the update stores the id the append
  // returns.
  const qint64 eventId = AppendFindingEvent(connection, EventOf(occasion, key, finding_event::kOpened));
  QSqlQuery note(connection.database());
  Prepare(note, QStringLiteral("UPDATE open_findings SET opened_event = ? WHERE ibfm = ? AND finding = ? AND days = ?"));
  note.addBindValue(qlonglong(eventId));
  BindKey(note, occasion.ibfm, key);
  Execute(note);
  return true;
}

bool ResolveFindingOnce(const SqlConnection& connection, const FindingOccasion& occasion, const FindingKey& key) {
  QSqlQuery remove(connection.database());
  // RETURNING yields a row only if this delete removed one. A finding that was not open, or that
  // another transaction already resolved, gets no event.
  Prepare(remove, QStringLiteral("DELETE FROM open_findings WHERE ibfm = ? AND finding = ? AND days = ? RETURNING ibfm"));
  BindKey(remove, occasion.ibfm, key);
  Execute(remove);
  const bool removed = remove.next();
  remove.finish();
  if (!removed) return false;
  AppendFindingEvent(connection, EventOf(occasion, key, finding_event::kResolved));
  return true;
}

}  // namespace pralix::desk
