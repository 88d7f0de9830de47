#include "engine/web/WebTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr long kMaxRedirects = 5;
// Transfers beyond these limits wait inside curl; keeps a thousand pending requests from
// opening a thousand sockets.
constexpr long kMaxConnectionsPerHost = 8;
constexpr long kMaxConnections = 64;

struct Registry {
  std::mutex mutex;  // guards transport and exited
  std::unique_ptr<WebTransport> transport;
  bool exited = false;
};

// Never destroyed, so a request released during static destruction still finds it.
Registry& registry() {
  static Registry* instance = new Registry;
  return *instance;
}

// Stops the network thread when the process exits normally.
struct ExitGuard {
  ~ExitGuard() {
    WebTransport::shutdown();
    std::lock_guard lock(registry().mutex);
    registry().exited = true;
  }
};

void ensureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

WebResult resultOfCurlCode(CURLcode code) {
  switch (code) {
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_OUT_OF_MEMORY:
      return WebResult::DataProcessingError;
    case CURLE_TOO_MANY_REDIRECTS:
      return WebResult::ProtocolError;
    default:
      return WebResult::ConnectionError;
  }
}

}  // namespace

struct WebTransport::Transfer {
  std::shared_ptr<WebRequestState> state;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::size_t uploadOffset = 0;
  std::string statusLine;  // of the last response seen (redirects replace it)
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }

  static size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    auto& out = self->state->data;
    out.insert(out.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + size * count);
    return size * count;
  }

  static size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const auto& body = self->state->body;
    size_t n = std::min(size * count, body.size() - self->uploadOffset);
    std::memcpy(buffer, body.data() + self->uploadOffset, n);
    self->uploadOffset += n;
    return n;
  }

  // curl rewinds the body when a redirect or a retried connection sends it again.
  static int onSeek(void* user, curl_off_t offset, int origin) {
    auto* self = static_cast<Transfer*>(user);
    if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > self->state->body.size())
      return CURL_SEEKFUNC_CANTSEEK;
    self->uploadOffset = static_cast<size_t>(offset);
    return CURL_SEEKFUNC_OK;
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
      self->statusLine.assign(data, n);
      while (!self->statusLine.empty() && (self->statusLine.back() == '\r' || self->statusLine.back() == '\n'))
        self->statusLine.pop_back();
    }
    return n;
  }
};

WebTransport::WebTransport() {
  ensureCurlInitialised();
  multi_ = curl_multi_init();
  curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
  curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, kMaxConnections);
  thread_ = std::thread([this] { run(); });
}

WebTransport::~WebTransport() {
  stop();
  curl_multi_cleanup(multi_);
}

void WebTransport::submit(std::shared_ptr<WebRequestState> state) {
  auto& reg = registry();
  std::unique_lock lock(reg.mutex);
  if (reg.exited) {
    lock.unlock();
    state->finish(WebResult::ConnectionError, 0, "request aborted: the network is shut down");
    return;
  }
  if (!reg.transport) {
    static ExitGuard guard;
    reg.transport.reset(new WebTransport);
  }
  WebTransport& transport = *reg.transport;
  {
    std::lock_guard queueLock(transport.queueMutex_);
    transport.incoming_.push_back(std::move(state));
  }
  curl_multi_wakeup(transport.multi_);
}

void WebTransport::cancel(const std::shared_ptr<WebRequestState>& state) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  if (!reg.transport) return;  // nothing runs, nothing to free
  WebTransport& transport = *reg.transport;
  {
    std::lock_guard queueLock(transport.queueMutex_);
    transport.cancelled_.push_back(state);
  }
  curl_multi_wakeup(transport.multi_);
}

void WebTransport::shutdown() {
  std::unique_ptr<WebTransport> transport;
  {
    std::lock_guard lock(registry().mutex);
    transport = std::move(registry().transport);
  }
  transport.reset();  // joins the thread outside the registry lock
}

std::size_t WebTransport::activeTransfers() {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  return reg.transport ? reg.transport->transferCount_.load() : 0;
}

void WebTransport::stop() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(multi_);
  if (thread_.joinable()) thread_.join();
}

void WebTransport::run() {
  std::vector<std::shared_ptr<WebRequestState>> incoming, cancelled;
  for (;;) {
    {
      std::lock_guard lock(queueMutex_);
      if (stopping_) break;
      incoming.swap(incoming_);
      cancelled.swap(cancelled_);
    }
    for (auto& state : incoming) {
      if (!state->cancelled.load()) startTransfer(state);
    }
    incoming.clear();
    for (auto& state : cancelled) dropTransfer(state.get());
    cancelled.clear();

    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg == CURLMSG_DONE) completeTransfer(message->easy_handle, message->data.result);
    }
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }

  // Shutting down: whoever still polls a request sees it end.
  for (auto& [state, transfer] : transfers_) {
    curl_multi_remove_handle(multi_, transfer->easy);
    transfer->state->data.clear();
    transfer->state->finish(WebResult::ConnectionError, 0, "request aborted: the network is shut down");
  }
  transfers_.clear();
  transferCount_ = 0;
  std::lock_guard lock(queueMutex_);
  for (auto& state : incoming_) state->finish(WebResult::ConnectionError, 0, "request aborted: the network is shut down");
  incoming_.clear();
  cancelled_.clear();
}

void WebTransport::startTransfer(const std::shared_ptr<WebRequestState>& state) {
  auto transfer = std::make_unique<Transfer>();
  transfer->state = state;
  CURL* easy = curl_easy_init();
  if (!easy) {
    state->finish(WebResult::ConnectionError, 0, "cannot create a transfer for " + state->url);
    return;
  }
  transfer->easy = easy;
  Transfer* t = transfer.get();
  curl_easy_setopt(easy, CURLOPT_URL, state->url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Only the network here: a redirect must not turn into a read of a local file.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(state->timeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);

  bool hasExpect = false;
  for (const auto& [name, value] : state->headers) {
    if (curl_strequal(name.c_str(), "Expect")) hasExpect = true;
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    t->headers = curl_slist_append(t->headers, line.c_str());
  }
  if (state->method == "PUT") {
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::onRead);
    curl_easy_setopt(easy, CURLOPT_READDATA, t);
    curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &Transfer::onSeek);
    curl_easy_setopt(easy, CURLOPT_SEEKDATA, t);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(state->body.size()));
    // No waiting for "100 Continue": servers that never send it would stall every PUT.
    if (!hasExpect) t->headers = curl_slist_append(t->headers, "Expect:");
  }
  if (t->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);

  CURLMcode added = curl_multi_add_handle(multi_, easy);
  if (added != CURLM_OK) {
    state->finish(WebResult::ConnectionError, 0, std::string("cannot start the transfer: ") + curl_multi_strerror(added));
    return;
  }
  transfers_.emplace(state.get(), std::move(transfer));
  transferCount_ = transfers_.size();
}

void WebTransport::completeTransfer(void* easyHandle, int codeValue) {
  CURL* easy = static_cast<CURL*>(easyHandle);
  auto code = static_cast<CURLcode>(codeValue);
  Transfer* transfer = nullptr;
  curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
  if (!transfer) return;
  auto state = transfer->state;
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);

  WebResult result = WebResult::Success;
  std::string error;
  if (code != CURLE_OK) {
    result = resultOfCurlCode(code);
    error = transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(code);
  } else if (status >= 400) {
    result = WebResult::ProtocolError;
    error = transfer->statusLine.empty() ? "HTTP error " + std::to_string(status) : transfer->statusLine;
  }
  curl_multi_remove_handle(multi_, easy);
  transfers_.erase(state.get());
  transferCount_ = transfers_.size();
  if (!state->cancelled.load()) state->finish(result, status, std::move(error));
}

void WebTransport::dropTransfer(WebRequestState* state) {
  auto it = transfers_.find(state);
  if (it == transfers_.end()) return;  // already complete, or never started
  curl_multi_remove_handle(multi_, it->second->easy);
  transfers_.erase(it);
  transferCount_ = transfers_.size();
}

}  // namespace engine
