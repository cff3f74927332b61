/*
 * Connects libmicrohttpd to the desk's HttpRequestHandler. Callbacks on the library's thread admit
 * connections, move them through deadline phases, check framing and collect the body. They then
 * suspend the connection and hand the request over, on the event loop's thread unless its path is
 * in libraryThreadPaths_. answered() stores the answer and resumes the connection, and the next
 * access call queues it. read() pulls streamed bodies and asks refill() on the event loop for
 * more. One mutex guards the counts, deadlines, socket map and waiting sets the two threads share,
 * and a 250 ms sweep shuts down overdue sockets.
 */
#include "http/mhd_server_adapter.h"

#include <microhttpd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QPointer>
#include <chrono>
#include <QUrl>
#include <cstring>
#include <optional>

#include "http/listen_socket.h"
#include "http/request_framing.h"

namespace pralix::desk {

// Per-socket context. connection() creates it on STARTED and deletes it on close. Its id keys both
// deadlines_ and socketOf_.
struct MhdServerAdapter::Connection {
  quint64 id = 0;
  int fd = -1;
  QHostAddress peer;
};

// One per request, created at the request line. The library context holds it through a heap
// shared_ptr, and copies travel in the handover lambda and the answer function.
struct MhdServerAdapter::Exchange {
  MHD_Connection* mhd = nullptr;
  Connection* connection = nullptr;
  QByteArray target;  // as sent: path and query, still percent-encoded
  // headChecked makes the head checks run once, on the first access call. handed marks the single
  // handover to the handler.
  bool headChecked = false;
  bool handed = false;
  HttpRequest request;
  std::optional<HttpAnswer> answer;  // under the adapter's mutex
  // For the observer: the library's thread only.
  std::chrono::steady_clock::time_point started;
  QByteArray method;  // as sent: HEAD stays HEAD
  int status = 0;
  qint64 bytes = 0;
  std::shared_ptr<StreamPump> pump;
};

// The buffer between the event loop, which fills it from stream, and the library's thread, which
// drains it in read().
struct MhdServerAdapter::StreamPump {
  MhdServerAdapter* server = nullptr;
  MHD_Connection* mhd = nullptr;
  std::shared_ptr<BodyStream> stream;  // the event loop's thread only
  // Under the adapter's mutex:
  QByteArray buffer;
  // offset counts bytes of buffer already given to the library. sent counts all bytes given so
  // far, and is reported as the request's size.
  qsizetype offset = 0;
  qint64 sent = 0;
  BodyStream::Step step = BodyStream::Step::More;
};

namespace {

// How much of a streamed answer is made ahead of the socket.
constexpr qsizetype kStreamPieceBytes = 64 * 1024;
// The block size the library is given for reading a streamed answer.
constexpr size_t kStreamBlockBytes = 32 * 1024;

// Rounds up to whole seconds: 10'000 gives 10, 10'001 gives 11, 0 gives 0.
unsigned int Seconds(qint64 ms) { return static_cast<unsigned int>((ms + 999) / 1000); }

// The context connection() stored on STARTED, or null when there is none.
MhdServerAdapter::Connection* ConnectionOf(MHD_Connection* mhd) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<MhdServerAdapter::Connection*>(info->socket_context) : nullptr;
}

MHD_Result CollectHeader(void* list, MHD_ValueKind, const char* name, const char* value) {
  static_cast<HeaderList*>(list)->append({QByteArray(name), QByteArray(value ? value : "")});
  return MHD_YES;
}

void AddHeaders(MHD_Response* response, const HttpAnswer& answer) {
  bool typed = false;
  for (const auto& [name, value] : answer.headers) {
    MHD_add_response_header(response, name.constData(), value.constData());
    // Any Content-Type from the handler suppresses the text/plain default.
    typed = typed || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
  }
  if (!typed) MHD_add_response_header(response, "Content-Type", "text/plain; charset=utf-8");
}

// An answer after which the connection is closed: its request could not
// be read to its end, or should not be.
MHD_Result QueueRefusal(MHD_Connection* mhd, int status, const QByteArray& reason) {
  const QByteArray text = reason + '\n';
  // MUST_COPY is used because text is a local that ends with this function.
  MHD_Response* response = MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.constData()),
                                                           MHD_RESPMEM_MUST_COPY);
  MHD_add_response_header(response, "Content-Type", "text/plain; charset=utf-8");
  MHD_add_response_header(response, "Connection", "close");
  const MHD_Result queued = MHD_queue_response(mhd, static_cast<unsigned int>(status), response);
  // The queued response keeps its own reference, so this one is dropped at once.
  MHD_destroy_response(response);
  return queued;
}

// The request as the handlers see it.  A HEAD is served as the GET it
// asks about; the library then sends the head alone.
HttpRequest ViewOf(const QByteArray& target, const char* method, const HeaderList& headers, const QHostAddress& peer) {
  HttpRequest view;
  // Only the handler sees GET. exchange.method keeps HEAD for the observer and the byte count.
  view.method = std::strcmp(method, "HEAD") == 0 ? QByteArray("GET") : QByteArray(method);
  const QUrl url = QUrl::fromEncoded(target);
  view.path = url.path();
  const qsizetype query = target.indexOf('?');
  view.rawPath = query < 0 ? target : target.left(query);
  view.query = url.query(QUrl::FullyEncoded).toLatin1();
  view.headers = headers;
  view.peer = peer;
  return view;
}

}  // namespace

// The library's callbacks: each finds the adapter in its closure.
struct MhdCallbacks {
  static MHD_Result accept(void* cls, const sockaddr* address, socklen_t) {
    auto* server = static_cast<MhdServerAdapter*>(cls);
    std::lock_guard lock(server->mutex_);
    // No connection exists yet. A refusal counts nothing, so no release follows it.
    return server->admission_.admit(QHostAddress(address)) ? MHD_YES : MHD_NO;
  }

  static void connection(void* cls, MHD_Connection* mhd, void** context, MHD_ConnectionNotificationCode code) {
    auto* server = static_cast<MhdServerAdapter*>(cls);
    std::lock_guard lock(server->mutex_);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* connection = new MhdServerAdapter::Connection;
      connection->id = server->nextConnectionId_++;
      if (const MHD_ConnectionInfo* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
        connection->peer = QHostAddress(info->client_addr);
      if (const MHD_ConnectionInfo* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CONNECTION_FD))
        connection->fd = info->connect_fd;
      server->deadlines_.opened(connection->id, server->nowMs_());
      server->socketOf_[connection->id] = connection->fd;
      *context = connection;
      return;
    }
    // Null when STARTED never stored a context. There is then nothing to release.
    auto* connection = static_cast<MhdServerAdapter::Connection*>(*context);
    if (!connection) return;
    // Until here the socket is open: the sweep may still shut it down.
    server->deadlines_.closed(connection->id);
    // The descriptor leaves socketOf_ under the lock the sweep holds. The sweep therefore never
    // shuts a descriptor down after the library has closed it and its number could be reused.
    server->socketOf_.erase(connection->id);
    server->admission_.release(connection->peer);
    delete connection;
    *context = nullptr;
  }

  // The request line has come: the first moment a request exists.
  static void* requestLine(void* cls, const char* uri, MHD_Connection* mhd) {
    auto* server = static_cast<MhdServerAdapter*>(cls);
    // Made for every request line and freed in completed. The access callback finds it through the
    // library's per-request context.
    auto exchange = std::make_shared<MhdServerAdapter::Exchange>();
    exchange->mhd = mhd;
    exchange->target = QByteArray(uri);
    exchange->started = std::chrono::steady_clock::now();
    exchange->connection = ConnectionOf(mhd);
    if (exchange->connection) {
      std::lock_guard lock(server->mutex_);
      // A kept-alive connection moves from Idle to Head here. A new one stays in Opened, which
      // requestLine leaves untouched.
      server->deadlines_.requestLine(exchange->connection->id, server->nowMs_());
    }
    return new std::shared_ptr<MhdServerAdapter::Exchange>(std::move(exchange));
  }

  // The path is kept as sent: the adapter decodes it once, with the query.
  static size_t keepEscaped(void*, MHD_Connection*, char* text) { return std::strlen(text); }

  static void completed(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    auto* server = static_cast<MhdServerAdapter*>(cls);
    auto* holder = static_cast<std::shared_ptr<MhdServerAdapter::Exchange>*>(*context);
    if (!holder) return;
    const MhdServerAdapter::Exchange& exchange = **holder;
    // Status 0 means nothing was queued for this request, so the observer is not told.
    if (server->observer_ && exchange.status != 0) server->observer_->finished(FinishedOf(exchange));
    {
      std::lock_guard lock(server->mutex_);
      if (exchange.handed) --server->handedOver_;
      // The connection returns to Idle. If it closes instead, connection() erases it.
      if (exchange.connection) server->deadlines_.answered(exchange.connection->id, server->nowMs_());
    }
    delete holder;
    *context = nullptr;
  }

  static MHD_Result access(void* cls, MHD_Connection* mhd, const char*, const char* method, const char*,
                           const char* upload, size_t* uploadSize, void** context) {
    auto* server = static_cast<MhdServerAdapter*>(cls);
    auto* holder = static_cast<std::shared_ptr<MhdServerAdapter::Exchange>*>(*context);
    if (!holder) return MHD_NO;  // every request passes the request-line callback first
    MhdServerAdapter::Exchange& exchange = **holder;
    const HttpLimits& limits = server->limits_;

    // The first access call comes once the head is complete and before any body.
    if (!exchange.headChecked) {
      exchange.headChecked = true;
      exchange.method = QByteArray(method);
      HeaderList headers;
      MHD_get_connection_values(mhd, MHD_HEADER_KIND, &CollectHeader, &headers);
      {
        std::lock_guard lock(server->mutex_);
        // The Body phase starts even for a request that sends no body.
        if (exchange.connection) server->deadlines_.headComplete(exchange.connection->id, server->nowMs_());
      }
      const FramingVerdict verdict = JudgeFraming(exchange.target, headers, limits);
      // A refusal is queued before any body is read and closes the connection.
      if (!verdict.ok()) return Refuse(exchange, verdict.status, verdict.reason);
      exchange.request = ViewOf(exchange.target, method, headers,
                                exchange.connection ? exchange.connection->peer : QHostAddress());
      // While the body arrives, the library's own time-out is the body stall limit.
      MHD_set_connection_option(mhd, MHD_CONNECTION_OPTION_TIMEOUT, Seconds(limits.bodyStallMs));
      return MHD_YES;
    }
    // The size is checked before appending, so the body never passes the limit. With 65536 allowed
    // and 65000 held, a 1000-byte piece is refused. Setting *uploadSize to 0 tells the library
    // every byte was taken.
    if (*uploadSize > 0) {
      // A chunked body declares no length: it is measured as it comes.
      if (exchange.request.body.size() + qint64(*uploadSize) > limits.maxBodyBytes) {
        *uploadSize = 0;
        return Refuse(exchange, 413, "body over 64 KiB");
      }
      exchange.request.body.append(upload, qsizetype(*uploadSize));
      *uploadSize = 0;
      return MHD_YES;
    }
    // A call with no upload data ends the body and triggers the handover. A later call, after
    // resume, carries the answer.
    if (!exchange.handed) return handOver(server, mhd, *holder);
    std::optional<HttpAnswer> answer;
    {
      std::lock_guard lock(server->mutex_);
      // The answer is taken under the lock, because answered() writes it from the event loop's
      // thread.
      answer = std::move(exchange.answer);
    }
    // No answer after a resume means resumeEverything woke the connection while stopping.
    if (!answer) return Refuse(exchange, 503, "the desk is stopping; try again later");
    return queueAnswer(server, exchange, *answer);
  }

  // The whole request goes to the handler while its connection waits,
  // suspended, for the answer.
  static MHD_Result handOver(MhdServerAdapter* server, MHD_Connection* mhd,
                             const std::shared_ptr<MhdServerAdapter::Exchange>& shared) {
    MhdServerAdapter::Exchange& exchange = *shared;
    exchange.handed = true;
    // From the handover on, the library's time-out is the keep-alive one rather than the body
    // stall.
    MHD_set_connection_option(mhd, MHD_CONNECTION_OPTION_TIMEOUT, Seconds(server->limits_.idleKeepAliveMs));
    {
      std::lock_guard lock(server->mutex_);
      // New handovers are refused once stopping has begun.
      if (server->stopping_) return Refuse(exchange, 503, "the desk is stopping; try again later");
      if (exchange.connection) server->deadlines_.bodyComplete(exchange.connection->id, server->nowMs_());
      ++server->handedOver_;
      ++server->unanswered_;
      // Registration and suspension happen under the lock before the handler sees the request. An
      // answer that comes at once then finds the exchange and resumes a connection that is already
      // suspended.
      server->waitingForAnswer_.insert(&exchange);
      MHD_suspend_connection(mhd);
    }
    // Listed paths run their handler on the library's thread. The rest are queued to the adapter's
    // thread, and the lambda's shared copy keeps the exchange alive.
    if (server->libraryThreadPaths_.contains(exchange.request.path)) {
      server->handOver(shared);  // outside the lock: the handler may answer at once
    } else {
      QMetaObject::invokeMethod(
          server, [server, shared] { server->handOver(shared); }, Qt::QueuedConnection);
    }
    return MHD_YES;
  }

  static MHD_Result Refuse(MhdServerAdapter::Exchange& exchange, int status, const QByteArray& reason) {
    exchange.status = status;
    // The count includes the newline QueueRefusal adds.
    exchange.bytes = reason.size() + 1;
    return QueueRefusal(exchange.mhd, status, reason);
  }

  static FinishedRequest FinishedOf(const MhdServerAdapter::Exchange& exchange) {
    FinishedRequest finished;
    finished.peer = exchange.connection ? exchange.connection->peer : QHostAddress();
    for (const auto& [name, value] : exchange.request.headers)
      if (name.compare("X-Forwarded-For", Qt::CaseInsensitive) == 0) finished.forwardedFor += value;
    finished.method = exchange.method;
    finished.path = exchange.request.path;
    finished.status = exchange.status;
    // A streamed answer reports the bytes actually handed to the library. A HEAD answered from a
    // buffer reports 0, since no body goes out.
    if (exchange.pump) {
      std::lock_guard lock(exchange.pump->server->mutex_);
      finished.bytes = exchange.pump->sent;
    } else if (exchange.method != "HEAD") {
      finished.bytes = exchange.bytes;
    }
    finished.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - exchange.started).count();
    return finished;
  }

  static MHD_Result queueAnswer(MhdServerAdapter* server, MhdServerAdapter::Exchange& exchange,
                                const HttpAnswer& answer) {
    MHD_Connection* mhd = exchange.mhd;
    exchange.status = answer.status;
    exchange.bytes = answer.body.size();
    MHD_Response* response = nullptr;
    if (answer.stream) {
      auto pump = std::make_shared<MhdServerAdapter::StreamPump>();
      exchange.pump = pump;
      pump->server = server;
      pump->mhd = mhd;
      pump->stream = answer.stream;
      // Unknown size means chunked encoding. The library's closure holds its own shared copy of
      // the pump, freed in release.
      response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, kStreamBlockBytes, &read,
                                                   new std::shared_ptr<MhdServerAdapter::StreamPump>(pump), &release);
    } else {
      response = MHD_create_response_from_buffer(answer.body.size(), const_cast<char*>(answer.body.constData()),
                                                 MHD_RESPMEM_MUST_COPY);
    }
    AddHeaders(response, answer);
    const MHD_Result queued = MHD_queue_response(mhd, static_cast<unsigned int>(answer.status), response);
    MHD_destroy_response(response);
    return queued;
  }

  static ssize_t read(void* cls, uint64_t, char* buffer, size_t max) {
    const auto& pump = *static_cast<std::shared_ptr<MhdServerAdapter::StreamPump>*>(cls);
    MhdServerAdapter* server = pump->server;
    std::lock_guard lock(server->mutex_);
    // Buffered bytes are served first, up to max, before the stream's step is consulted.
    const qsizetype available = pump->buffer.size() - pump->offset;
    if (available > 0) {
      const qsizetype count = std::min<qsizetype>(available, qsizetype(max));
      std::memcpy(buffer, pump->buffer.constData() + pump->offset, size_t(count));
      pump->offset += count;
      pump->sent += count;
      // A fully read buffer is cleared, so it does not grow across refills.
      if (pump->offset == pump->buffer.size()) {
        pump->buffer.clear();
        pump->offset = 0;
      }
      return count;
    }
    // Done ends the body only after every buffered byte has gone out.
    if (pump->step == BodyStream::Step::Done) return MHD_CONTENT_READER_END_OF_STREAM;
    // Failed: no last chunk goes out, so the client sees the body cut short.
    if (pump->step == BodyStream::Step::Failed || server->stopping_) return MHD_CONTENT_READER_END_WITH_ERROR;
    // With nothing buffered, the pump is registered and suspended under the same lock refill
    // takes, so refill's resume cannot come before the suspend. Returning 0 means no data for now.
    server->waitingForPiece_.insert(pump.get());
    MHD_suspend_connection(pump->mhd);
    QMetaObject::invokeMethod(
        server, [server, shared = pump] { server->refill(shared); }, Qt::QueuedConnection);
    return 0;
  }

  // The body stream belongs to the event loop's thread: it is let go there.
  static void release(void* cls) {
    auto* holder = static_cast<std::shared_ptr<MhdServerAdapter::StreamPump>*>(cls);
    MhdServerAdapter* server = (*holder)->server;
    // The holder is freed here, while the lambda's copy keeps the pump until the stream is reset
    // on the event loop.
    QMetaObject::invokeMethod(
        server, [pump = *holder] { pump->stream.reset(); }, Qt::QueuedConnection);
    delete holder;
  }
};

MhdServerAdapter::MhdServerAdapter(HttpRequestHandler& handler, HttpLimits limits, QList<QHostAddress> trustedProxies,
                                   Clock nowMs, QObject* parent)
    : QObject(parent),
      handler_(handler),
      limits_(limits),
      nowMs_(std::move(nowMs)),
      admission_(limits, std::move(trustedProxies)),
      deadlines_(limits) {
  // The sweep is connected here but only started by listenOn.
  connect(&sweep_, &QTimer::timeout, this, &MhdServerAdapter::closeOverdueConnections);
}

// The timer stops first. Suspended connections are then resumed with stopping_ set, so their next
// calls refuse or end the body before the daemon stops.
MhdServerAdapter::~MhdServerAdapter() {
  sweep_.stop();
  if (daemon_) {
    resumeEverything();
    MHD_stop_daemon(daemon_);
  }
  if (listenFd_ >= 0) ::close(listenFd_);
}

bool MhdServerAdapter::listenOn(const QHostAddress& address, quint16 port, QString* error) {
  const ListenSocket socket = OpenListenSocket(address, port, error);
  if (socket.fd < 0) return false;
  // An internal thread runs the callbacks, and suspend and resume let a request wait for its
  // answer.
  unsigned int flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
  if (socket.ipv6) flags |= MHD_USE_IPv6;
  // The library's own limit sits above ours, so that ours decides (and
  // counts) every connection.
  const unsigned int libraryLimit = static_cast<unsigned int>(limits_.maxConnections + 64);
  // The library's limit sits 64 above ours: with maxConnections 1000 it is 1064. Our accept
  // callback therefore refuses first.
  daemon_ = MHD_start_daemon(
      flags, 0, &MhdCallbacks::accept, this, &MhdCallbacks::access, this,  //
      MHD_OPTION_LISTEN_SOCKET, socket.fd,                                 //
      MHD_OPTION_CONNECTION_LIMIT, libraryLimit,                           //
      MHD_OPTION_CONNECTION_TIMEOUT, Seconds(limits_.idleKeepAliveMs),     //
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(limits_.connectionMemoryBytes),
      MHD_OPTION_STRICT_FOR_CLIENT, 1,                                     //
      MHD_OPTION_URI_LOG_CALLBACK, &MhdCallbacks::requestLine, this,       //
      MHD_OPTION_UNESCAPE_CALLBACK, &MhdCallbacks::keepEscaped, this,      //
      MHD_OPTION_NOTIFY_CONNECTION, &MhdCallbacks::connection, this,       //
      MHD_OPTION_NOTIFY_COMPLETED, &MhdCallbacks::completed, this,         //
      MHD_OPTION_END);
  // The daemon did not take the socket, so it is closed here.
  if (!daemon_) {
    *error = QStringLiteral("the HTTP server could not start");
    ::close(socket.fd);
    return false;
  }
  listenFd_ = socket.fd;
  port_ = socket.port;
  // Overdue connections are shut down within 250 ms of their deadline.
  sweep_.start(250);
  return true;
}

void MhdServerAdapter::stopListening() {
  if (!daemon_ || listenFd_ < 0) return;
  // Quiescing stops the daemon from accepting, and the listening descriptor is then closed here.
  MHD_quiesce_daemon(daemon_);
  ::close(listenFd_);
  listenFd_ = -1;
}

std::size_t MhdServerAdapter::unansweredCount() const {
  std::lock_guard lock(mutex_);
  // handedOver_ rises at handover and falls when the library completes the request, so it includes
  // answers still being sent.
  return handedOver_;
}

std::size_t MhdServerAdapter::unstartedCount() const {
  std::lock_guard lock(mutex_);
  // unanswered_ counts handed-over requests whose handler has not yet called answered.
  return unanswered_;
}

bool MhdServerAdapter::receivingRequest() const {
  std::lock_guard lock(mutex_);
  // midRequest counts Head, Body and Answering. Subtracting those handed over leaves connections
  // still sending: 3 mid-request with 2 handed over gives true.
  return deadlines_.midRequest() > handedOver_;
}

void MhdServerAdapter::closeOverdueConnections() {
  std::lock_guard lock(mutex_);
  // overdue drops these ids from deadlines_. socketOf_ keeps them until the library's close
  // notification.
  for (const ConnectionDeadlines::Id id : deadlines_.overdue(nowMs_())) {
    const auto found = socketOf_.find(id);
    // The library notices the shut socket and closes the connection.
    if (found != socketOf_.end() && found->second >= 0) ::shutdown(found->second, SHUT_RDWR);
  }
}

void MhdServerAdapter::handOver(std::shared_ptr<Exchange> exchange) {
  // An answer that arrives after the adapter is gone does nothing. The exchange it captures stays
  // alive regardless.
  AnswerFunction answer = [server = QPointer<MhdServerAdapter>(this), exchange](const HttpAnswer& given) {
    if (server) server->answered(exchange, given);
  };
  // A throw becomes a 500. If the handler had already answered before throwing, answered ignores
  // the 500.
  try {
    handler_.handle(exchange->request, answer);
  } catch (...) {
    // A handler that throws must not leave its connection suspended.
    answered(exchange, HttpAnswer{500, "the desk failed to answer\n", {}});
  }
}

void MhdServerAdapter::answered(const std::shared_ptr<Exchange>& exchange, const HttpAnswer& answer) {
  std::lock_guard lock(mutex_);
  // A second answer, or one that comes after resumeEverything cleared the set, is dropped.
  if (waitingForAnswer_.erase(exchange.get()) == 0) return;  // answered once already
  exchange->answer = answer;
  --unanswered_;
  MHD_resume_connection(exchange->mhd);
}

void MhdServerAdapter::refill(const std::shared_ptr<StreamPump>& pump) {
  QByteArray pieces;
  BodyStream::Step step = BodyStream::Step::More;
  // Pieces are gathered until at least 64 KiB or the end of the stream. The last next call may go
  // past that amount.
  if (pump->stream) {
    while (step == BodyStream::Step::More && pieces.size() < kStreamPieceBytes) step = pump->stream->next(pieces);
  } else {
    // The stream has already been released, so the body cannot be finished.
    step = BodyStream::Step::Failed;
  }
  std::lock_guard lock(mutex_);
  pump->buffer += pieces;
  pump->step = step;
  // The connection is resumed only if read had suspended it and registered the pump.
  if (waitingForPiece_.erase(pump.get()) > 0) MHD_resume_connection(pump->mhd);
}

void MhdServerAdapter::resumeEverything() {
  std::lock_guard lock(mutex_);
  // stopping_ is set under the lock before any resume, so every woken connection sees it.
  stopping_ = true;
  for (Exchange* exchange : waitingForAnswer_) MHD_resume_connection(exchange->mhd);
  for (StreamPump* pump : waitingForPiece_) MHD_resume_connection(pump->mhd);
  waitingForAnswer_.clear();
  waitingForPiece_.clear();
}

}  // namespace pralix::desk
