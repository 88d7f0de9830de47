/*
 * Collects the settings of one request, checks them as they are set, and copies them into a shared
 * WebRequestState on start(). After that the state links this object to the work: the transport or
 * the local file reader is handed it, and the getters here read from it. Setters throw once the
 * request has started or been disposed. Progress can be read while the request runs, but result,
 * data, error and digest come from an empty placeholder state until it is done. dispose() cancels
 * a running request and lets go of the state.
 */
#include "engine/web/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/web/LocalFileReader.h"
#include "engine/web/WebAddress.h"
#include "engine/web/WebRequestState.h"
#include "engine/web/WebServices.h"
#include "engine/web/WebTransport.h"

namespace engine {

namespace {

// What a request that is not done yet reports.
const WebRequestState& pendingState() {
  // Never deleted, so the references the getters hand out stay valid even while static objects are
  // being destroyed.
  static const WebRequestState* state = new WebRequestState;
  return *state;
}

bool validHeaderName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    // RFC 9110 token characters.
    if (c <= 32 || c >= 127) return false;
    if (std::string_view("\"(),/:;<=>?@[\\]{}").find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

const char* webResultName(WebResult result) {
  switch (result) {
    case WebResult::InProgress: return "InProgress";
    case WebResult::Success: return "Success";
    case WebResult::ConnectionError: return "ConnectionError";
    case WebResult::ProtocolError: return "ProtocolError";
    case WebResult::DataProcessingError: return "DataProcessingError";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "Unknown";
}

std::ostream& operator<<(std::ostream& out, WebResult result) { return out << webResultName(result); }

std::shared_ptr<WebRequest> WebRequest::get(std::string url) {
  return std::make_shared<WebRequest>(Tag{}, std::move(url), "GET", std::string());
}

std::shared_ptr<WebRequest> WebRequest::put(std::string url, std::string body) {
  return std::make_shared<WebRequest>(Tag{}, std::move(url), "PUT", std::move(body));
}

WebRequest::WebRequest(Tag, std::string url, std::string method, std::string body)
    : url_(std::move(url)), method_(std::move(method)), body_(std::move(body)) {}

WebRequest::~WebRequest() { dispose(); }

// Called first by every setter and by start(), because start() copies the settings and a later
// change would have no effect. A disposed request is reported as disposed, whether or not it had
// started.
void WebRequest::checkNotStarted(const char* what) const {
  if (disposed_) throw ObjectDisposedError(std::string("WebRequest disposed: cannot ") + what + " (" + url_ + ")");
  if (started_) throw InvalidOperationError(std::string("WebRequest already started: cannot ") + what + " (" + url_ + ")");
}

void WebRequest::setRequestHeader(std::string name, std::string value) {
  checkNotStarted("set a header");
  if (!validHeaderName(name)) throw ArgumentError("invalid request header name \"" + name + "\"");
  // A line break would end the header early and make the rest of the value a header line of its
  // own.
  if (value.find_first_of("\r\n") != std::string::npos || value.find('\0') != std::string::npos)
    throw ArgumentError("request header \"" + name + "\" has a line break in its value");
  for (auto& header : headers_) {
    // Header names ignore case, so setting "content-type" after "Content-Type" leaves one entry,
    // with the first spelling and the second value.
    if (header.first.size() == name.size() &&
        std::equal(name.begin(), name.end(), header.first.begin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); })) {
      header.second = std::move(value);
      return;
    }
  }
  headers_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::setTimeout(int seconds) {
  checkNotStarted("set the time-out");
  if (seconds < 0) throw ArgumentError("time-out must not be negative: " + std::to_string(seconds));
  timeoutSeconds_ = seconds;
}

void WebRequest::setConnectTimeout(int seconds) {
  checkNotStarted("set the connect time-out");
  if (seconds < 0) throw ArgumentError("connect time-out must not be negative: " + std::to_string(seconds));
  connectTimeoutSeconds_ = seconds;
}

void WebRequest::setLowSpeedLimit(long bytesPerSecond, int seconds) {
  checkNotStarted("set the low-speed limit");
  if (bytesPerSecond < 0 || seconds < 0)
    throw ArgumentError("low-speed limit must not be negative: " + std::to_string(bytesPerSecond) + " bytes/s over " +
                        std::to_string(seconds) + " s");
  lowSpeedBytesPerSecond_ = bytesPerSecond;
  lowSpeedSeconds_ = seconds;
}

void WebRequest::setMaxRedirects(int count) {
  checkNotStarted("set the redirect limit");
  if (count < 0) throw ArgumentError("redirect limit must not be negative: " + std::to_string(count));
  maxRedirects_ = count;
}

void WebRequest::setCaFile(std::string path) {
  checkNotStarted("set the CA file");
  caFile_ = std::move(path);
}

void WebRequest::setMaxResponseBytes(std::uint64_t bytes) {
  checkNotStarted("set the response limit");
  maxBytes_ = bytes;
  // Remembered separately because 0 is a valid choice meaning no limit, which differs from not
  // having set one.
  maxBytesSet_ = true;
}

std::uint64_t WebRequest::maxResponseBytes() const {
  if (maxBytesSet_) return maxBytes_;
  // Only a body kept in memory gets a default limit; one going to a file has none unless it is
  // set. The answer can therefore change when a sink is set later.
  return sinkTarget_.empty() ? kDefaultMemoryLimit : 0;
}

void WebRequest::setFileSink(std::filesystem::path target, FileSinkOptions options) {
  checkNotStarted("set a file sink");
  if (target.empty()) throw ArgumentError("file sink: empty target path (" + url_ + ")");
  // The range start and the file sink exclude each other. setRangeStart() makes the same check the
  // other way round, so the order of the two calls does not matter.
  if (rangeStart_ > 0) throw ArgumentError("file sink: a file resumes by its option, not by a range start (" + url_ + ")");
  sinkTarget_ = std::move(target);
  sinkOptions_ = options;
}

void WebRequest::setRangeStart(std::uint64_t offset) {
  checkNotStarted("set a range");
  if (method_ != "GET") throw ArgumentError("a range is for GET requests (" + url_ + ")");
  // An offset of 0 asks for the whole body, so it is accepted even with a file sink.
  if (!sinkTarget_.empty() && offset > 0)
    throw ArgumentError("range start: a file sink resumes by its option instead (" + url_ + ")");
  rangeStart_ = offset;
}

void WebRequest::setTransferSlots(std::shared_ptr<const TransferSlots> slots, bool ahead) {
  checkNotStarted("transfer slots");
  // A null pointer is accepted and leaves the request without slots; a given one must allow at
  // least one transfer.
  if (slots && slots->count < 1) throw ArgumentError("transfer slots: the count must be at least 1 (" + url_ + ")");
  slots_ = std::move(slots);
  slotAhead_ = ahead;
}

void WebRequest::setComputeMd5(bool compute) {
  checkNotStarted("ask for an MD5");
  computeMd5_ = compute;
}

void WebRequest::setFileStep(FileStep step) {
  checkNotStarted("set a file step");
  fileStep_ = std::move(step);
}

// Can be called once. Problems with the address or a missing engine are not thrown but end the
// request as a ConnectionError, so callers handle them in the same place as network failures.
void WebRequest::start() {
  checkNotStarted("start");
  started_ = true;
  auto state = std::make_shared<WebRequestState>();
  state->url = url_;
  state->method = method_;
  state->headers = headers_;
  state->body = body_;
  state->timeoutSeconds = timeoutSeconds_;
  state->connectTimeoutSeconds = connectTimeoutSeconds_;
  state->lowSpeedBytesPerSecond = lowSpeedBytesPerSecond_;
  state->lowSpeedSeconds = lowSpeedSeconds_;
  state->maxRedirects = maxRedirects_;
  state->caFile = caFile_;
  // Resolved only now, because the default depends on whether a file sink was set.
  state->maxBytes = maxResponseBytes();
  state->sinkTarget = sinkTarget_;
  state->resume = sinkOptions_.resume;
  state->keepPartial = sinkOptions_.keepPartial;
  state->durable = sinkOptions_.durable;
  state->keepPartName = sinkOptions_.keepPartName;
  state->rangeStart = rangeStart_;
  state->computeMd5 = computeMd5_;
  state->fileStep = fileStep_;
  state->slots = slots_;
  state->slotAhead = slotAhead_;
  state->work = BackgroundWork::begin();
  // Keeps a share for the getters and dispose(), since the submit calls below move the local
  // pointer away.
  state_ = state;

  Engine* engine = Engine::tryCurrent();
  WebAddress address = WebAddress::parse(url_);
  // A bad address is let through so that it reports its own error even without an engine. For the
  // other kinds this check is what allows the switch to dereference engine.
  if (!engine && address.kind != WebAddress::Kind::Invalid) {
    state->finish(WebResult::ConnectionError, 0, "no engine is running (" + url_ + ")");
    return;
  }
  switch (address.kind) {
    case WebAddress::Kind::Http: {
      auto transport = webService<WebTransport>(*engine);
      // Kept as a weak link: dispose() has to lock it, and skips the cancel call if the transport
      // is already gone.
      transport_ = transport;
      transport->submit(std::move(state));
      break;
    }
    case WebAddress::Kind::File:
    case WebAddress::Kind::ArchiveEntry:
      // The handle lets dispose() drop a read that is still queued; a read already running notices
      // the cancelled flag when its body takes the next bytes.
      job_ = webService<LocalFileReader>(*engine)->submit(std::move(state), std::move(address));
      break;
    case WebAddress::Kind::Invalid:
      // The request is already done when start() returns, so isDone() can be true on the first
      // look.
      state->finish(WebResult::ConnectionError, 0, address.error);
      break;
  }
}

bool WebRequest::isDone() const {
  if (disposed_) throw ObjectDisposedError("WebRequest disposed (" + url_ + ")");
  // The acquire load makes the plain fields of the state, such as data and error, readable once
  // the flag is seen as set. Before start() there is no state and the answer is false.
  return state_ && state_->done.load(std::memory_order_acquire);
}

// All getters of final values go through here, so none of them touches fields a worker may still
// be writing. The references they return point into the state, so they must not be used after
// dispose().
const WebRequestState& WebRequest::doneState() const {
  if (isDone()) return *state_;
  return pendingState();
}

// Gives the live state while the request runs, so only its atomic counters may be read through it.
const WebRequestState& WebRequest::progressState() const {
  if (disposed_) throw ObjectDisposedError("WebRequest disposed (" + url_ + ")");
  return state_ ? *state_ : pendingState();
}

std::uint64_t WebRequest::bytesReceived() const { return progressState().received.load(std::memory_order_relaxed); }
std::int64_t WebRequest::expectedBytes() const { return progressState().expected.load(std::memory_order_relaxed); }
std::uint64_t WebRequest::resumedFrom() const { return progressState().resumedFrom.load(std::memory_order_relaxed); }
const std::string& WebRequest::md5() const { return doneState().md5; }

WebResult WebRequest::result() const { return doneState().result; }
long WebRequest::responseCode() const { return doneState().responseCode; }
const std::string& WebRequest::error() const { return doneState().error; }
const std::vector<std::uint8_t>& WebRequest::data() const { return doneState().data; }

std::string WebRequest::text() const {
  const auto& bytes = doneState().data;
  return std::string(bytes.begin(), bytes.end());
}

// Runs from the destructor too, so a second call has to be harmless.
void WebRequest::dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (state_ && !state_->done.load(std::memory_order_acquire)) {
    // Set before the transport and the job are told, so that work already under way sees the flag
    // and publishes nothing.
    state_->cancelled.store(true);
    state_->work.release();
    if (auto transport = transport_.lock()) transport->cancel(state_);
    job_.cancel();
  }
  // Drops only this object's share; a transport or job still holding the state keeps it alive
  // until it lets go.
  state_.reset();
  body_.clear();
  body_.shrink_to_fit();
}

void WebRequest::shutdownNetwork() {
  Engine* engine = Engine::tryCurrent();
  if (!engine) return;
  // Does nothing when no engine is running or the engine has no transport.
  if (auto* transport = engine->service<WebTransport>()) transport->shutdown();
}

}  // namespace engine
