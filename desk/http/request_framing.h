#pragma once
// The request's framing judged from its head before any of its body is
// read: how long the body is, and whether the head is one the desk answers
// at all.  Strict on purpose: a request that two servers could read two ways
// (a length and a chunked coding, two lengths, a coding we do not know) is
// how requests are smuggled past a proxy, so it is refused and its
// connection closed.

#include <QByteArray>
#include <QList>
#include <QPair>

#include "http/http_limits.h"

namespace pralix::desk {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct FramingVerdict {
  int status = 0;        // 0: the request may go on; otherwise the answer's status
  QByteArray reason;     // for the answer's text
  bool chunked = false;  // the body comes chunked
  qint64 declaredLength = 0;  // Content-Length, when not chunked
  bool ok() const { return status == 0; }
};

// target: the request line's target (path and query, as sent).
FramingVerdict JudgeFraming(const QByteArray& target, const HeaderList& headers, const HttpLimits& limits);

}  // namespace pralix::desk
