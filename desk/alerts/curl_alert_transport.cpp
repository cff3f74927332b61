/*
 * Sends alerts through libcurl's easy interface, with a fresh handle for every send and none kept
 * between calls. post sends a webhook as a POST with the given headers and reports the HTTP
 * status, or status 0 and a reason when no answer came. sendMail first reads the SMTP password
 * from its file when the channel has a user, then streams the finished message to every recipient.
 * It returns an empty string on success or one line of error. The unique_ptr wrappers free the
 * handle and the header lists on every return path.
 */
#include "alerts/curl_alert_transport.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "alerts/password_file.h"

namespace pralix::desk {
namespace {

// SMTP takes a few round trips more than a POST, and a server that greets
// slowly on purpose is common.
constexpr long kMailTimeoutMs = 30'000;

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

// curl_slist_append returns the list's head, so the list is released to it and its result taken
// back. The List then owns the whole chain.
void Append(List& list, const QByteArray& line) { list.reset(curl_slist_append(list.release(), line.constData())); }

// The answer's body is not read: only its status counts.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// Read state for an SMTP upload: the message bytes, which must outlive the transfer, and how many
// of them libcurl has taken so far.
struct Upload {
  const QByteArray& bytes;
  qsizetype at = 0;
};

// Copies as much of the message as fits in libcurl's buffer, starting where the last call stopped.
// Returning 0 at the end tells libcurl the upload is done. For example, a 100-byte message with
// room for 64 gives 64, then 36, then 0.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* data) {
  auto* upload = static_cast<Upload*>(data);
  const qsizetype room = qsizetype(size * count);
  const qsizetype left = upload->bytes.size() - upload->at;
  const qsizetype taken = std::min(room, left);
  std::memcpy(buffer, upload->bytes.constData() + upload->at, std::size_t(taken));
  upload->at += taken;
  return std::size_t(taken);
}

// Prefers libcurl's error buffer, which names the specific cause, and falls back to the generic
// text for the code when the buffer is empty.
QString ErrorOf(CURLcode code, const char* detail) {
  const QString text = detail && *detail ? QString::fromUtf8(detail).trimmed() : QString::fromUtf8(curl_easy_strerror(code));
  return text;
}

}  // namespace

// call_once makes curl_global_init run a single time, however many transports are built.
CurlAlertTransport::CurlAlertTransport() {
  static std::once_flag started;
  std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

WebhookAnswer CurlAlertTransport::post(const QString& url, const WebhookHeaders& headers, const QByteArray& body) {
  Easy curl(curl_easy_init());
  if (!curl) return {0, QStringLiteral("libcurl could not start")};
  // libcurl writes its detailed message here on failure. The buffer is zeroed so that an untouched
  // buffer reads as empty in ErrorOf.
  char detail[CURL_ERROR_SIZE] = {};
  const QByteArray address = url.toUtf8();
  List lines;
  for (const auto& [name, value] : headers) Append(lines, name + ": " + value);
  Append(lines, "Expect:");  // the body goes at once, without waiting for 100 Continue
  curl_easy_setopt(curl.get(), CURLOPT_URL, address.constData());
  // Only http and https are allowed, so a channel URL with any other scheme fails instead of being
  // fetched.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed, so a 3xx answer comes back as its status.
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
  // NOSIGNAL keeps libcurl from using signals for its timeouts, which a send from a worker thread
  // needs.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, long(kAlertSendTimeoutMs));
  curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
  // CURLOPT_POSTFIELDS points into body without copying it, so body must stay alive until
  // curl_easy_perform returns.
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.constData());
  // Giving the size makes the body go whole even when it holds zero bytes; without it, libcurl
  // would take the length as a C string.
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, lines.get());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Pralix-Desk");
  const CURLcode code = curl_easy_perform(curl.get());
  // A transport failure has no HTTP status, so 0 marks it. A timeout gets its own message in
  // seconds; every other failure gets libcurl's text.
  if (code != CURLE_OK) {
    if (code == CURLE_OPERATION_TIMEDOUT)
      return {0, QStringLiteral("no answer within %1 s").arg(kAlertSendTimeoutMs / 1000)};
    return {0, ErrorOf(code, detail)};
  }
  long status = 0;
  // Any answer that arrived is returned here whatever its status; OutcomeOfAnswer decides what the
  // status means.
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  return {int(status), QString()};
}

QString CurlAlertTransport::sendMail(const EmailSettings& settings, const QByteArray& message) {
  QByteArray password;
  // Without a user, no password is read and no AUTH is set up below.
  if (!settings.user.isEmpty()) {
    const PasswordRead read = ReadPasswordFile(settings.passwordFile);
    // A missing, unreadable, empty or too-open password file stops the send before any connection
    // is made.
    if (!read.problem.isEmpty()) return read.problem;
    password = read.password;
  }
  Easy curl(curl_easy_init());
  if (!curl) return QStringLiteral("libcurl could not start");
  char detail[CURL_ERROR_SIZE] = {};
  const QByteArray url = settings.server.url().toUtf8();
  // MAIL FROM and RCPT TO take their addresses in angle brackets.
  const QByteArray from = "<" + settings.sender().toUtf8() + ">";
  const QByteArray user = settings.user.toUtf8();
  List recipients;
  for (const QString& to : settings.to) Append(recipients, "<" + to.toUtf8() + ">");
  // upload holds a reference to message, which outlives curl_easy_perform below.
  Upload upload{message};
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, kMailTimeoutMs);
  curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, from.constData());
  curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, ReadUpload);
  curl_easy_setopt(curl.get(), CURLOPT_READDATA, &upload);
  // The size is given up front; ReadUpload still ends the upload by returning 0.
  curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, detail);
  // STARTTLS asked for is required: a server that does not offer it fails
  // the message rather than see it in the clear.
  if (settings.startTls) curl_easy_setopt(curl.get(), CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  if (!user.isEmpty()) {
    curl_easy_setopt(curl.get(), CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, password.constData());
  }
  const CURLcode code = curl_easy_perform(curl.get());
  if (code == CURLE_OK) return QString();
  // On failure, the last SMTP reply code is added to the error when the server sent one. A reply
  // of 0 means no reply came, for example when the connection failed.
  long reply = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply);
  const QString error = QStringLiteral("SMTP: ") + ErrorOf(code, detail);
  return reply > 0 ? error + QStringLiteral(" (the server answered %1)").arg(reply) : error;
}

}  // namespace pralix::desk
