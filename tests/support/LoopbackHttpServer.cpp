#include "support/LoopbackHttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace testsupport {

namespace {

bool sameNameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (sameNameNoCase(key, name)) return value;
  }
  return {};
}

bool RecordedRequest::hasHeader(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return sameNameNoCase(h.first, name); });
}

LoopbackHttpServer::LoopbackHttpServer() : server_(std::make_unique<httplib::Server>()) { listen(); }

LoopbackHttpServer::LoopbackHttpServer(const std::filesystem::path& certificateFile,
                                       const std::filesystem::path& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())), tls_(true) {
  if (!server_->is_valid()) throw std::runtime_error("loopback server: bad certificate or key");
  listen();
}

void LoopbackHttpServer::listen() {
  // Enough workers for held requests plus the connections a client keeps alive.
  server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
  // One request per connection ("Connection: close"): an idle kept-alive connection would
  // hold stop() for the whole keep-alive time-out.
  server_->set_keep_alive_max_count(1);
  install();
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() is ignored until the accept loop runs, so do not hand out a server before that.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

std::string LoopbackHttpServer::url(std::string_view path) const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::route(const std::string& method, const std::string& path, ScriptedResponse response) {
  route(method, path, [response](const RecordedRequest&) { return response; });
}

void LoopbackHttpServer::route(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = Route{Kind::Scripted, std::move(handler)};
}

void LoopbackHttpServer::redirect(const std::string& method, const std::string& path, const std::string& location,
                                  int status) {
  std::string target = location.find("://") == std::string::npos ? url(location) : location;
  ScriptedResponse response;
  response.status = status;
  response.headers.emplace_back("Location", target);
  route(method, path, response);
}

void LoopbackHttpServer::hang(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = Route{Kind::Hang, nullptr};
}

void LoopbackHttpServer::drop(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = Route{Kind::Drop, nullptr};
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t LoopbackHttpServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

std::size_t LoopbackHttpServer::hangingCount() const {
  std::lock_guard lock(mutex_);
  return hanging_;
}

bool LoopbackHttpServer::waitOrStop(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  return !stopped_.wait_for(lock, delay, [this] { return stopping_; });
}

void LoopbackHttpServer::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  stopped_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void LoopbackHttpServer::install() {
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest record;
    record.method = req.method;
    record.path = req.path;
    record.target = req.target;
    record.body = req.body;
    for (const auto& [key, value] : req.headers) record.headers.emplace_back(key, value);

    Route route;
    bool found = false;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(record);
      auto it = routes_.find({req.method, req.path});
      if (it != routes_.end()) {
        route = it->second;
        found = true;
      }
    }
    if (!found) {
      res.status = 404;
      res.set_content("no route", "text/plain");
      return;
    }
    switch (route.kind) {
      case Kind::Hang: {
        std::unique_lock lock(mutex_);
        ++hanging_;
        stopped_.wait(lock, [this] { return stopping_; });
        --hanging_;
        res.status = 503;
        return;
      }
      case Kind::Drop:
        res.set_content_provider(
            1024, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
      case Kind::Scripted: {
        ScriptedResponse response = route.handler(record);
        if (response.delay.count() > 0 && !waitOrStop(response.delay)) {
          res.status = 503;
          return;
        }
        res.status = response.status;
        for (const auto& [key, value] : response.headers) res.set_header(key, value);
        res.set_content(response.body, response.contentType);
        return;
      }
    }
  };
  server_->Get(".*", handle);
  server_->Put(".*", handle);
  server_->Post(".*", handle);
  server_->Patch(".*", handle);
  server_->Delete(".*", handle);
  server_->Options(".*", handle);
}

}  // namespace testsupport
