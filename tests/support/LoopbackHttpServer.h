#pragma once
// A real HTTP server on 127.0.0.1 and an ephemeral port for tests: scripted routes (status,
// body, headers, delay), a route that never answers until the server stops, a route that
// drops the connection, and a record of every request received.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace testsupport {

struct RecordedRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // as sent, with the query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first value of a header, by case-insensitive name; empty when absent.
  std::string header(std::string_view name) const;
  bool hasHeader(std::string_view name) const;
};

struct ScriptedResponse {
  ScriptedResponse() = default;
  ScriptedResponse(int status, std::string body, std::string contentType = "text/plain")
      : status(status), body(std::move(body)), contentType(std::move(contentType)) {}
  ScriptedResponse& withHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  ScriptedResponse& withDelay(std::chrono::milliseconds value) {
    delay = value;
    return *this;
  }

  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};  // before answering; cut short when the server stops
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

  // Listening when the constructor returns.
  LoopbackHttpServer();
  // The same over TLS with a certificate and key in PEM files; url() then says https.
  LoopbackHttpServer(const std::filesystem::path& certificateFile, const std::filesystem::path& keyFile);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path ("https://" for a TLS server).
  std::string url(std::string_view path = "/") const;

  // Routes by method ("GET", "PUT", ...) and exact path; a later route replaces an earlier one.
  // Requests without a route get 404 "no route".
  void route(const std::string& method, const std::string& path, ScriptedResponse response);
  void route(const std::string& method, const std::string& path, Handler handler);
  // Answers with a redirect to location (a path of this server or a full URL).
  void redirect(const std::string& method, const std::string& path, const std::string& location, int status = 302);
  // Never answers; the request is held until the server stops.
  void hang(const std::string& method, const std::string& path);
  // Sends the status line and headers promising a body, then closes the connection.
  void drop(const std::string& method, const std::string& path);

  std::vector<RecordedRequest> requests() const;
  std::size_t requestCount() const;
  // Requests currently held by hang routes.
  std::size_t hangingCount() const;

  // Releases held requests and stops listening; the destructor calls it.
  void stop();

 private:
  enum class Kind { Scripted, Hang, Drop };
  struct Route {
    Kind kind = Kind::Scripted;
    Handler handler;
  };

  void install();
  void listen();
  bool waitOrStop(std::chrono::milliseconds delay);  // false when stopped while waiting

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool tls_ = false;

  mutable std::mutex mutex_;  // guards routes_, requests_, hanging_, stopping_
  std::condition_variable stopped_;
  std::map<std::pair<std::string, std::string>, Route> routes_;
  std::vector<RecordedRequest> requests_;
  std::size_t hanging_ = 0;
  bool stopping_ = false;
};

}  // namespace testsupport
