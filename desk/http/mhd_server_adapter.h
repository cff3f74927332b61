#pragma once
// The desk's one contact with GNU libmicrohttpd.  The library reads and
// checks requests on its own thread, under the limits in HttpLimits; each
// whole request goes to the handler on the Qt event loop's thread (where the
// pages' and the gate's database connections live) while its connection is
// suspended, and the handler's answer, possibly given after a commit on the
// writer thread, resumes it.  A streamed answer is pulled the same way: the
// library's thread asks for more, the event loop's thread makes it.
// Requests on one connection are answered in their order: the library reads
// the next only after the answer before it has gone out.

#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "http/connection_admission.h"
#include "http/connection_deadlines.h"
#include "http/finished_request.h"
#include "http/http_exchange.h"
#include "http/http_limits.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace pralix::desk {

class MhdServerAdapter : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<qint64()>;

  // trustedProxies: addresses exempt from the per-address connection limit.
  MhdServerAdapter(HttpRequestHandler& handler, HttpLimits limits, QList<QHostAddress> trustedProxies, Clock nowMs,
                   QObject* parent = nullptr);
  ~MhdServerAdapter() override;

  // Requests for this exact path go to the handler straight from the
  // library's thread, not through the event loop: for a handler whose work
  // and answer are thread-safe (the ingest, which hands the record to the
  // writer thread and is answered from there).  Before listenOn.
  void handleOnLibraryThread(const QString& path) { libraryThreadPaths_.insert(path); }

  // Told of every answered request, on the library's thread.  Before
  // listenOn; it must outlive the adapter's daemon.
  void observeWith(RequestObserver* observer) { observer_ = observer; }

  // Listens on address:port (0 picks a free port); false with the reason.
  bool listenOn(const QHostAddress& address, quint16 port, QString* error);
  quint16 port() const { return port_; }
  // Takes no new connection; the open ones go on.
  void stopListening();
  // Requests handed to the handler whose answer has not gone out.
  std::size_t unansweredCount() const;
  // Of those, the ones the handler has not answered yet.
  std::size_t unstartedCount() const;
  // True when some connection holds part of a request.
  bool receivingRequest() const;
  // Shuts the connections whose deadline has passed by the clock; a timer
  // does it every 250 ms.
  void closeOverdueConnections();

  // Internal: the pieces the library's callbacks reach.
  struct Connection;
  struct Exchange;
  struct StreamPump;

 private:
  friend struct MhdCallbacks;

  void handOver(std::shared_ptr<Exchange> exchange);
  void answered(const std::shared_ptr<Exchange>& exchange, const HttpAnswer& answer);
  void refill(const std::shared_ptr<StreamPump>& pump);
  void resumeEverything();

  HttpRequestHandler& handler_;
  HttpLimits limits_;
  Clock nowMs_;
  QSet<QString> libraryThreadPaths_;  // read-only once listening
  RequestObserver* observer_ = nullptr;  // read-only once listening
  MHD_Daemon* daemon_ = nullptr;
  int listenFd_ = -1;
  quint16 port_ = 0;
  QTimer sweep_;

  // Everything below is shared with the library's thread.
  mutable std::mutex mutex_;
  ConnectionAdmission admission_;
  ConnectionDeadlines deadlines_;
  std::unordered_map<quint64, int> socketOf_;  // connection id -> its socket
  quint64 nextConnectionId_ = 1;
  std::size_t handedOver_ = 0;   // given to the handler, answer not out yet
  std::size_t unanswered_ = 0;   // given to the handler, not answered by it yet
  std::unordered_set<Exchange*> waitingForAnswer_;
  std::unordered_set<StreamPump*> waitingForPiece_;
  bool stopping_ = false;
};

}  // namespace pralix::desk
