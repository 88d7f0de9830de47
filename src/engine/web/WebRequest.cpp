#include "engine/web/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/web/LocalFileReader.h"
#include "engine/web/WebAddress.h"
#include "engine/web/WebRequestState.h"
#include "engine/web/WebTransport.h"

namespace engine {

namespace {

// What a request that is not done yet reports.
const WebRequestState& pendingState() {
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

void WebRequest::checkNotStarted(const char* what) const {
  if (disposed_) throw ObjectDisposedError(std::string("WebRequest disposed: cannot ") + what + " (" + url_ + ")");
  if (started_) throw InvalidOperationError(std::string("WebRequest already started: cannot ") + what + " (" + url_ + ")");
}

void WebRequest::setRequestHeader(std::string name, std::string value) {
  checkNotStarted("set a header");
  if (!validHeaderName(name)) throw ArgumentError("invalid request header name \"" + name + "\"");
  if (value.find_first_of("\r\n") != std::string::npos || value.find('\0') != std::string::npos)
    throw ArgumentError("request header \"" + name + "\" has a line break in its value");
  for (auto& header : headers_) {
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

void WebRequest::start() {
  checkNotStarted("start");
  started_ = true;
  auto state = std::make_shared<WebRequestState>();
  state->url = url_;
  state->method = method_;
  state->headers = headers_;
  state->body = body_;
  state->timeoutSeconds = timeoutSeconds_;
  state->work = BackgroundWork::begin();
  state_ = state;

  WebAddress address = WebAddress::parse(url_);
  switch (address.kind) {
    case WebAddress::Kind::Http:
      network_ = true;
      WebTransport::submit(std::move(state));
      break;
    case WebAddress::Kind::File:
    case WebAddress::Kind::ArchiveEntry:
      LocalFileReader::submit(std::move(state), std::move(address));
      break;
    case WebAddress::Kind::Invalid:
      state->finish(WebResult::ConnectionError, 0, address.error);
      break;
  }
}

bool WebRequest::isDone() const {
  if (disposed_) throw ObjectDisposedError("WebRequest disposed (" + url_ + ")");
  return state_ && state_->done.load(std::memory_order_acquire);
}

const WebRequestState& WebRequest::doneState() const {
  if (isDone()) return *state_;
  return pendingState();
}

WebResult WebRequest::result() const { return doneState().result; }
long WebRequest::responseCode() const { return doneState().responseCode; }
const std::string& WebRequest::error() const { return doneState().error; }
const std::vector<std::uint8_t>& WebRequest::data() const { return doneState().data; }

std::string WebRequest::text() const {
  const auto& bytes = doneState().data;
  return std::string(bytes.begin(), bytes.end());
}

void WebRequest::dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (state_ && !state_->done.load(std::memory_order_acquire)) {
    state_->cancelled.store(true);
    state_->work.release();
    if (network_) WebTransport::cancel(state_);
  }
  state_.reset();
  body_.clear();
  body_.shrink_to_fit();
}

void WebRequest::shutdownNetwork() {
  WebTransport::shutdown();
  LocalFileReader::shutdown();
}

}  // namespace engine
