/*
 * Carries out http(s) requests on one network thread that drives a curl multi handle. Other
 * threads only put states into two queues guarded by a mutex and wake the thread; the loop in
 * run() starts, drops and completes transfers, and the transfer map and slot queues are touched
 * there alone. A Transfer ties one easy handle to its request state and response body: the header
 * callback collects what the last response announced, the body is opened at the end of its
 * headers, and the write callback feeds it. Completion publishes the outcome, directly or through
 * a job, and then passes the transfer slot on to a waiting request.
 */
#include "engine/web/WebTransport.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/storage/FileSink.h"
#include "engine/web/ResponseBody.h"
#include "engine/web/WebRequest.h"

namespace engine {

namespace {

// Transfers beyond these limits wait inside curl; keeps a thousand pending requests from
// opening a thousand sockets.
constexpr long kMaxConnectionsPerHost = 8;
constexpr long kMaxConnections = 64;
// Shared by every path that ends requests at shutdown: running, waiting for a slot, still queued,
// or with the body workers.
constexpr const char* kShutDown = "request aborted: the network is shut down";
// The receive buffer of a body streamed into a file, at most (curl's default is 16 KiB): a
// read and a write call per 128 KiB instead of per 16 KiB keeps a fast server's pace (on
// loopback 20 files of 8 MiB arrive about 5% sooner; 256 KiB gains a little more for 0.5 MiB
// more at the peak of four transfers).
constexpr std::uint64_t kFileBufferBytes = 128 * 1024;
// The threshold below which startTransfer leaves curl's buffer size alone.
constexpr std::uint64_t kCurlBufferBytes = 16 * 1024;

// Global set-up has to precede other curl use and happen once per process, while there may be one
// transport per engine; call_once covers engines created on different threads.
void ensureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The length test comes first because a string_view need not be null-terminated, and the
// comparison must not read past its end.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && curl_strnequal(text.data(), prefix.data(), prefix.size());
}

// Returns a view into the caller's text, so the result is valid only as long as that text is.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// Sorts curl failures by who is at fault. A callback that returns a short count surfaces as
// CURLE_WRITE_ERROR, so a refused body lands in DataProcessingError. Too many redirects is a
// ProtocolError because the server did answer.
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

// Lives on the heap behind a unique_ptr because curl keeps raw pointers to it and to its error
// buffer; moving the owner into the map leaves the address unchanged.
struct WebTransport::Transfer {
  std::shared_ptr<WebRequestState> state;
  std::shared_ptr<ResponseBody> body;
  CURL* easy = nullptr;
  // curl uses this list without copying it, so it has to outlive the easy handle's use of it.
  curl_slist* headers = nullptr;
  std::size_t uploadOffset = 0;
  // Of the last response seen (a followed redirect replaces them).
  std::string statusLine;
  long status = 0;
  std::int64_t contentLength = -1;
  std::string contentRange;
  bool encoded = false;
  // Only the header's presence matters here; curl reads the target itself.
  bool location = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // The easy handle goes first, since it still refers to the header list and the error buffer. It
  // must already have been removed from the multi handle.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }

  // A response curl answers itself (an interim one, or a redirect it follows) has no body for us.
  bool passedOver() const {
    // With maxRedirects 5, a 302 with a Location is passed over, while a 304 without one is an
    // answer. With maxRedirects 0 the 302 is the answer too. Status 0, from an unreadable status
    // line, counts as interim.
    return status < 200 || (status >= 300 && status < 400 && location && state->maxRedirects > 0);
  }
  bool beginBody() { return body->begin(status, contentLength, contentRange, encoded); }

  // No exception may cross curl's C frames: one (memory running out) fails the transfer as a
  // write error instead.
  static size_t onWrite(char* data, size_t size, size_t count, void* user) noexcept {
    try {
      auto* self = static_cast<Transfer*>(user);
      size_t n = size * count;
      if (!self->body->begun()) {
        // Claiming all n bytes makes curl go on; the body of a followed redirect is discarded this
        // way.
        if (self->passedOver()) return n;
        if (!self->beginBody()) return 0;
      }
      // Any count other than n makes curl abort with a write error, so a refusing body stops the
      // download at once.
      return self->body->write(reinterpret_cast<const std::uint8_t*>(data), n) ? n : 0;
    } catch (...) {
      return 0;
    }
  }

  // Copies the next piece of the PUT body. For 100 bytes and a 64-byte buffer the calls return 64,
  // 36 and then 0, which tells curl that the upload is complete.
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
    // An offset equal to the body size is accepted: it is the end position, and the next read
    // returns 0.
    if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > self->state->body.size())
      return CURL_SEEKFUNC_CANTSEEK;
    self->uploadOffset = static_cast<size_t>(offset);
    return CURL_SEEKFUNC_OK;
  }

  // curl passes one header line per call, not null-terminated, and treats any return value other
  // than its length as a failure.
  static size_t onHeader(char* data, size_t size, size_t count, void* user) noexcept {
    try {
      return header(static_cast<Transfer*>(user), std::string_view(data, size * count));
    } catch (...) {
      return 0;
    }
  }
  static size_t header(Transfer* self, std::string_view line) {
    const size_t n = line.size();
    if (self->body->begun()) return n;  // trailers
    // A status line opens a new response, so everything learned from the previous one is reset;
    // otherwise a redirect's length or Location would be applied to the final answer.
    if (startsWithNoCase(line, "HTTP/")) {
      self->statusLine = std::string(trimmed(line));
      self->status = 0;
      self->contentLength = -1;
      self->contentRange.clear();
      self->encoded = false;
      self->location = false;
      auto space = self->statusLine.find(' ');
      if (space != std::string::npos) {
        const char* first = self->statusLine.data() + space + 1;
        // For "HTTP/1.1 206 Partial Content" parsing begins after the first space and stops at the
        // next, giving 206. Without a number the status stays 0.
        std::from_chars(first, self->statusLine.data() + self->statusLine.size(), self->status);
      }
      return n;
    }
    if (trimmed(line).empty()) {
      // End of the header block: the limit and the range are judged before any body byte.
      if (!self->passedOver() && !self->beginBody()) return 0;
      return n;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return n;
    std::string_view name = trimmed(line.substr(0, colon)), value = trimmed(line.substr(colon + 1));
    // Equal lengths turn the prefix test into a whole-name comparison, so "Content-Length-Extra"
    // does not match "Content-Length".
    auto is = [&](std::string_view wanted) { return name.size() == wanted.size() && startsWithNoCase(name, wanted); };
    if (is("Content-Length")) {
      std::int64_t length = -1;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
      // The whole value must be one number that fits: "120" gives 120, while "120, 120" or an
      // overflowing value gives -1, unknown.
      self->contentLength = (ec == std::errc() && end == value.data() + value.size()) ? length : -1;
    } else if (is("Content-Range")) {
      self->contentRange = std::string(value);
    } else if (is("Content-Encoding")) {
      self->encoded = !value.empty() && !curl_strequal(std::string(value).c_str(), "identity");
    } else if (is("Location")) {
      self->location = true;
    }
    return n;
  }
};

// Creates the multi handle only; the thread starts with the first submit().
WebTransport::WebTransport(Engine& engine) : engine_(engine) {
  ensureCurlInitialised();
  multi_ = curl_multi_init();
  curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
  curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, kMaxConnections);
}

WebTransport::~WebTransport() {
  // The network thread must be joined before the multi handle it uses is destroyed.
  shutdown();
  curl_multi_cleanup(multi_);
}

void WebTransport::submit(std::shared_ptr<WebRequestState> state) {
  {
    std::lock_guard life(lifeMutex_);
    // Also restarts the thread after a shutdown(), since a joined thread is no longer joinable.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  {
    std::lock_guard lock(queueMutex_);
    incoming_.push_back(std::move(state));
  }
  // Ends the poll in run() early. A wake-up sent while the thread is not polling makes the next
  // poll return at once, so a request queued just before it does not sit out the time-out.
  curl_multi_wakeup(multi_);
}

// Queues the state for dropTransfer() on the network thread, because curl handles may not be
// touched from here while that thread uses them. The queue's shared pointer keeps the state alive
// until then.
void WebTransport::cancel(const std::shared_ptr<WebRequestState>& state) {
  std::lock_guard life(lifeMutex_);
  if (!thread_.joinable()) return;  // nothing runs, nothing to free
  {
    std::lock_guard lock(queueMutex_);
    cancelled_.push_back(state);
  }
  curl_multi_wakeup(multi_);
}

// Holds lifeMutex_ through the join, so run() and whatever it calls must never take that mutex.
void WebTransport::shutdown() {
  std::lock_guard life(lifeMutex_);
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(multi_);
  thread_.join();
  bodyWorkers_.stop(kShutDown);  // after the thread: no body is fed any more
  std::lock_guard lock(queueMutex_);
  // Cleared so that a thread started by a later submit() does not stop in its first round.
  stopping_ = false;
}

void WebTransport::run() {
  std::vector<std::shared_ptr<WebRequestState>> incoming, cancelled;
  for (;;) {
    {
      // Held only for the swap, so submit() and cancel() never wait for curl work.
      std::lock_guard lock(queueMutex_);
      // Leaves before the swap, so requests still in incoming_ are ended by the code after the
      // loop.
      if (stopping_) break;
      incoming.swap(incoming_);
      cancelled.swap(cancelled_);
    }
    for (auto& state : incoming) {
      // The order of the tests matters: a cancelled request must not take a slot. When takeSlot()
      // returns false, the state is already in the waiting queue.
      if (!state->cancelled.load() && takeSlot(state)) startTransfer(state);
    }
    incoming.clear();
    // Runs after the incoming requests, so one submitted and cancelled in the same round is found
    // if it was started. The vector keeps the state alive while the raw pointer is used.
    for (auto& state : cancelled) dropTransfer(state.get());
    cancelled.clear();

    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      // Both message fields are read before the call; the message is no longer valid once
      // completeTransfer() removes the handle.
      if (message->msg == CURLMSG_DONE) completeTransfer(message->easy_handle, message->data.result);
    }
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }

  // Shutting down: whoever still polls a request sees it end.
  for (auto& [state, transfer] : transfers_) {
    // Must precede transfers_.clear(), which destroys the easy handles.
    curl_multi_remove_handle(multi_, transfer->easy);
    // Drops the part of a memory body received so far, before finish() publishes the outcome.
    transfer->state->data.clear();
    transfer->body->finish(WebResult::ConnectionError, 0, kShutDown);
  }
  transfers_.clear();
  transferCount_ = 0;
  for (auto& [slots, queue] : slotQueues_)
    for (auto& state : queue.waiting) state->finish(WebResult::ConnectionError, 0, kShutDown);
  slotQueues_.clear();
  std::lock_guard lock(queueMutex_);
  for (auto& state : incoming_) state->finish(WebResult::ConnectionError, 0, kShutDown);
  incoming_.clear();
  cancelled_.clear();
}

// Expects the caller to hold a slot for the request if it uses slots. Both failure exits end the
// request and give the slot back, which may start the next waiting request from within this call.
void WebTransport::startTransfer(const std::shared_ptr<WebRequestState>& state) {
  auto transfer = std::make_unique<Transfer>();
  transfer->state = state;
  CURL* easy = curl_easy_init();
  if (!easy) {
    state->finish(WebResult::ConnectionError, 0, "cannot create a transfer for " + state->url);
    freeSlot(*state);
    return;
  }
  transfer->easy = easy;
  const bool get = state->method == "GET";
  if (get && state->resume && state->toFile()) {
    // Ask for the rest of a partial file left by an earlier attempt.
    struct stat info {};
    const auto part = FileSink::partPath(state->sinkTarget);
    // The size of the partial file becomes the offset: 1000 bytes on disk ask for "1000-", the
    // bytes from the 1001st on. An empty or absent file adds no offset.
    if (::stat(part.c_str(), &info) == 0 && S_ISREG(info.st_mode)) state->rangeStart = std::uint64_t(info.st_size);
  }
  if (!get) state->rangeStart = 0;
  transfer->body = std::make_shared<ResponseBody>(state, &bodyWorkers_);

  Transfer* t = transfer.get();
  curl_easy_setopt(easy, CURLOPT_URL, state->url.c_str());
  // Lets completeTransfer() find the Transfer from the bare handle that curl reports.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
  // Keeps curl from using signals for time-outs, which is needed in a process with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Only the network here: a redirect must not turn into a read of a local file.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // For 0, following is switched off altogether, so the limit on the next line has no role then.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, state->maxRedirects > 0 ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(state->maxRedirects));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to match the host name; the peer check before it covers
  // the chain of authorities.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!state->caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, state->caFile.c_str());
  if (state->rangeStart > 0) {
    // Offsets count the bytes as stored, so the rest must come unencoded.
    const std::string range = std::to_string(state->rangeStart) + "-";
    // curl copies the string, so the local may go out of scope.
    curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
  } else {
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  }
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(state->timeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(state->connectTimeoutSeconds));
  // Both values have to be positive; one alone leaves the speed check off.
  if (state->lowSpeedBytesPerSecond > 0 && state->lowSpeedSeconds > 0) {
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, state->lowSpeedBytesPerSecond);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(state->lowSpeedSeconds));
  }
  if (state->toFile()) {
    // A small body (its limit known) needs no large buffer.
    const std::uint64_t size = state->maxBytes > 0 ? std::min(state->maxBytes, kFileBufferBytes) : kFileBufferBytes;
    // No limit gives 131072 bytes, a limit of 20000 gives 20000, and a limit of 4096 leaves curl's
    // default in place.
    if (size > kCurlBufferBytes) curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(size));
  }
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);

  bool hasExpect = false;
  for (const auto& [name, value] : state->headers) {
    if (curl_strequal(name.c_str(), "Expect")) hasExpect = true;
    // curl takes "Name;" as a header with an empty value, whereas "Name:" would remove the header,
    // hence the special case.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    t->headers = curl_slist_append(t->headers, line.c_str());
  }
  if (state->method == "PUT") {
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::onRead);
    curl_easy_setopt(easy, CURLOPT_READDATA, t);
    curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &Transfer::onSeek);
    curl_easy_setopt(easy, CURLOPT_SEEKDATA, t);
    // Announces the exact length, so the body need not be sent chunked.
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(state->body.size()));
    // No waiting for "100 Continue": servers that never send it would stall every PUT.
    if (!hasExpect) t->headers = curl_slist_append(t->headers, "Expect:");
  }
  if (t->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);

  CURLMcode added = curl_multi_add_handle(multi_, easy);
  if (added != CURLM_OK) {
    transfer->body->finish(WebResult::ConnectionError, 0,
                           std::string("cannot start the transfer: ") + curl_multi_strerror(added));
    freeSlot(*state);
    return;
  }
  // Only a transfer that curl accepted enters the map. The state's address is the key, and it
  // stays valid because the Transfer holds a share in the state.
  transfers_.emplace(state.get(), std::move(transfer));
  transferCount_ = transfers_.size();
}

void WebTransport::completeTransfer(void* easyHandle, int codeValue) {
  CURL* easy = static_cast<CURL*>(easyHandle);
  auto code = static_cast<CURLcode>(codeValue);
  Transfer* found = nullptr;
  curl_easy_getinfo(easy, CURLINFO_PRIVATE, &found);
  if (!found) return;
  auto it = transfers_.find(found->state.get());
  if (it == transfers_.end()) return;
  // Taken out of the map first: the transfer must survive to the end of this function, while
  // freeSlot() below may insert a new one into the map.
  std::unique_ptr<Transfer> transfer = std::move(it->second);
  transfers_.erase(it);
  transferCount_ = transfers_.size();
  curl_multi_remove_handle(multi_, easy);

  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  // Separated from the transfer because a commit job may still need the body after the easy handle
  // is gone.
  auto body = std::move(transfer->body);
  const auto& state = *transfer->state;
  bytesReceived_.fetch_add(state.received.load(std::memory_order_relaxed), std::memory_order_relaxed);
  if (code != CURLE_OK) {
    // A refusal of the body itself (limit, range, write) takes precedence in finish().
    std::string error = transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(code);
    body->finish(resultOfCurlCode(code), status, std::move(error));
  } else if (status >= 400) {
    // 416 means that the partial file already reaches or passes the end of what the server has,
    // for example 1000 bytes kept of a 1000-byte file. Without removing it, later resumes would
    // ask for the same range again.
    if (state.resume && state.rangeStart > 0 && status == 416) body->dropPartial();
    body->finish(WebResult::ProtocolError, status,
                 transfer->statusLine.empty() ? "HTTP error " + std::to_string(status) : transfer->statusLine);
  } else {
    if (!body->begun()) body->begin(status, transfer->contentLength, transfer->contentRange, transfer->encoded);
    // Flushing to disk can be slow and would hold up the other transfers on this thread, so a
    // durable file is finished in a job. With a file step, finish() is called here instead.
    if (body->writesFile() && state.durable && !state.fileStep) {
      commitLater(std::move(body), status);
    } else {
      // Nothing to flush: closing and renaming the file here saves a trip through a job.
      body->finish(WebResult::Success, status, {});
    }
  }
  // Comes after the outcome has been handled but does not wait for a commit job: a slot limits
  // transfers, not file flushes.
  freeSlot(state);
}

// Queues are keyed by the address of the TransferSlots object, so requests share a limit only when
// they hold the same object. With count 2, two requests start and a third waits until freeSlot()
// picks it.
bool WebTransport::takeSlot(const std::shared_ptr<WebRequestState>& state) {
  if (!state->slots) return true;
  SlotQueue& queue = slotQueues_[state->slots.get()];
  if (queue.busy < state->slots->count) {
    ++queue.busy;
    return true;
  }
  // Of two `ahead` requests that both have to wait, the later one ends up in front.
  if (state->slotAhead)
    queue.waiting.push_front(state);
  else
    queue.waiting.push_back(state);
  return false;
}

void WebTransport::freeSlot(const WebRequestState& state) {
  if (!state.slots) return;
  auto it = slotQueues_.find(state.slots.get());
  if (it == slotQueues_.end()) return;
  SlotQueue& queue = it->second;
  // Gives up the finished request's place first; the loop then skips cancelled entries and takes
  // the place again for at most one live request.
  --queue.busy;
  while (!queue.waiting.empty()) {
    auto next = std::move(queue.waiting.front());
    queue.waiting.pop_front();
    if (next->cancelled.load()) continue;
    ++queue.busy;
    // If this start fails, startTransfer() calls freeSlot() itself, so the place moves on to the
    // next in line.
    startTransfer(next);
    break;
  }
}

void WebTransport::commitLater(std::shared_ptr<ResponseBody> body, long status) {
  // Jobs are submitted on the main thread: the job service may be gone before this thread is.
  Engine* engine = &engine_;
  // Goes from the network thread to the main thread and on to a job. The lambdas share ownership
  // of the body, so it lives until finish() has run.
  engine_.post([engine, body = std::move(body), status] {
    engine->jobs().submit("web request file", [body, status] { body->finish(WebResult::Success, status, {}); });
  });
}

// Ends a cancelled request without calling finish(), so no outcome is published. A request that is
// neither running nor waiting is ignored, for example one that completed just before the cancel
// arrived.
void WebTransport::dropTransfer(WebRequestState* state) {
  auto it = transfers_.find(state);
  if (it == transfers_.end()) {
    // Perhaps waiting for a slot: it never starts.
    if (!state->slots) return;
    auto queue = slotQueues_.find(state->slots.get());
    if (queue == slotQueues_.end()) return;
    auto& waiting = queue->second.waiting;
    // A waiting request holds no place, so nothing is freed; the others keep their order.
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [state](const auto& s) { return s.get() == state; }),
                  waiting.end());
    return;
  }
  curl_multi_remove_handle(multi_, it->second->easy);
  transfers_.erase(it);
  transferCount_ = transfers_.size();
  // Uses the state after its transfer is gone, which works because the caller's list of cancelled
  // requests still holds it.
  freeSlot(*state);
}

}  // namespace engine
