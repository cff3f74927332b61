/*
 * Produces an endless series of ingest inputs from one counter shared by records and requests, so
 * each item from a source gets a new number and Idempotency-Key.
 */
#include "desk_load/ingest_source.h"

#include <QDateTime>

#include "records/utc_time.h"
#include "support/raw_http.h"
#include "support/sample_records.h"

namespace pralix::bench {
namespace {

// n=1 gives AG100001, and n=1000 gives AG100000, so records cycle over 1000 printer ids.
QString Ibfm(int n) { return QStringLiteral("AG%1").arg(100000 + n % IngestSource::kPrinters); }
QString Key(int n) { return QStringLiteral("bench-%1").arg(n); }

}  // namespace

desk::DiagRecord IngestSource::nextRecord() {
  const int n = ++records_;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  return desk::test::SampleRecord(Ibfm(n), n, Key(n), now, now);
}

QByteArray IngestSource::nextRequest() {
  const int n = ++records_;
  const QByteArray testedAt = desk::FormatRfc3339(QDateTime::currentMSecsSinceEpoch()).toLatin1();
  return desk::test::DiagDataPost(desk::test::SampleBody(Ibfm(n), n),
                                  {{"Idempotency-Key", Key(n).toLatin1()}, {"Pralix-Tested-At", testedAt},
                                   {"Pralix-Version", "10.2.350"}});
}

}  // namespace pralix::bench
