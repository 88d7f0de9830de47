#pragma once
// A real HTTP server on 127.0.0.1 and an ephemeral port for tests: scripted routes (status,
// body, headers, delay), byte ranges served on them, answers held until the test releases
// them, bodies that pause or break off after some bytes, a route that never answers until
// the server stops, a route that drops the connection, and a record of every request
// received. Also a port that refuses connections and a certificate authority for TLS tests.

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
  // Answers a Range request with the whole body and 200, as a server without ranges does.
  ScriptedResponse& ignoringRanges() {
    ranges = false;
    return *this;
  }
  // Waits before answering until LoopbackHttpServer::release() (or the server stops).
  ScriptedResponse& heldUntilReleased() {
    held = true;
    return *this;
  }
  // Sends the headers and the first `bytes` of the body, then waits for release() before
  // sending the rest (pause) or closes the connection (cut).
  ScriptedResponse& pausingAfter(std::size_t bytes) {
    breakAfter = bytes;
    breakKind = Break::Pause;
    return *this;
  }
  ScriptedResponse& cutAfter(std::size_t bytes) {
    breakAfter = bytes;
    breakKind = Break::Cut;
    return *this;
  }

  // Sends the body in chunks without a Content-Length.
  ScriptedResponse& chunked() {
    isChunked = true;
    return *this;
  }

  enum class Break { None, Pause, Cut };

  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};  // before answering; cut short when the server stops
  // A 200 answer to "Range: bytes=..." (one range) becomes 206 with Content-Range and the
  // slice, or 416 with "Content-Range: bytes */SIZE" when the range starts past the end.
  bool ranges = true;
  bool held = false;
  std::size_t breakAfter = 0;
  Break breakKind = Break::None;
  bool isChunked = false;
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
  // Answers held until released and bodies paused, waiting now.
  std::size_t heldCount() const;
  // Lets every held answer and paused body go on, now and from now on.
  void release();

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
  bool waitForRelease();                             // false when stopped while waiting

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool tls_ = false;

  mutable std::mutex mutex_;  // guards routes_, requests_, hanging_, held_, released_, stopping_
  std::condition_variable stopped_;  // also signals release()
  std::map<std::pair<std::string, std::string>, Route> routes_;
  std::vector<RecordedRequest> requests_;
  std::size_t hanging_ = 0;
  std::size_t held_ = 0;
  bool released_ = false;
  bool stopping_ = false;
};

// A port on 127.0.0.1 that is bound but not listening, so connections to it are refused for
// as long as this object lives (unlike a just-closed port, which anyone may take again).
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }
  std::string url(std::string_view path = "/") const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A certificate authority made for one test (EC P-256 keys, one day), and server
// certificates it signs; the files are PEM in the given folder.
class TestCertificateAuthority {
 public:
  struct Issued {
    std::filesystem::path certificateFile;
    std::filesystem::path keyFile;
  };

  // Throws std::runtime_error when OpenSSL fails.
  explicit TestCertificateAuthority(std::filesystem::path dir);
  ~TestCertificateAuthority();
  TestCertificateAuthority(const TestCertificateAuthority&) = delete;
  TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

  // The authority's certificate: the CA file a client trusts.
  const std::filesystem::path& certificateFile() const { return certificateFile_; }
  // A server certificate named `name` (files "<name>.pem", "<name>-key.pem") for
  // subjectAltName, e.g. "IP:127.0.0.1" or "DNS:other.example".
  Issued issue(const std::string& name, const std::string& subjectAltName);

 private:
  struct Keys;
  std::filesystem::path dir_;
  std::filesystem::path certificateFile_;
  std::unique_ptr<Keys> keys_;
  long serial_ = 1;
};

}  // namespace testsupport
