#pragma once
// The development content server: the version check and the hotfix check (PUT, answered from
// the server side that `shell-pack update` wrote), the manifest and the resource files (GET,
// with byte ranges), and the custom analytics sink (PUT, each event printed). One line is
// printed per request; faults can be switched on per route (Faults.h). docs/devserver.md.
//
// It runs on the HTTP library's own threads; start() and stop() are called from one thread.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devserver/Faults.h"

namespace CLI {
class App;
}
namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace devserver {

struct ContentOptions {
  std::string contentDir;  // empty: the service is off
  int port = 8701;         // 0: a free port
  std::string publicUrl;   // what "{base}" becomes; empty: the address each request came to
  std::string hotfixKey;   // private key (XML form) that signs the hotfix answers; empty: unsigned
  std::vector<std::string> faults;
  bool answersOnly = false;  // only the PUT routes (version, hotfix, analytics)
};
void addContentOptions(CLI::App& app, ContentOptions& options);

class ContentService {
 public:
  using Print = std::function<void(const std::string& line)>;

  struct Settings {
    std::filesystem::path contentDir;
    std::string publicUrl;
    std::string hotfixKeyXml;  // empty: unsigned
    std::vector<Fault> faults;
    bool answersOnly = false;
    // Connections served at once. An idle or half-sent connection holds a worker until its
    // read time-out, so there are far more workers than the player's few parallel fetches.
    unsigned workers = 64;
    // A connection that stops sending for this long in the middle of a request is closed (an
    // idle kept-alive one after 2 s).
    std::chrono::milliseconds readTimeout{5000};
  };

  // Checks the settings (a content folder with a manifest, a usable key, a plain public URL);
  // throws std::invalid_argument with the reason.
  ContentService(Settings settings, Print print);
  ~ContentService();
  ContentService(const ContentService&) = delete;
  ContentService& operator=(const ContentService&) = delete;

  // Listens on address:port (0: a free port) and prints where; throws std::runtime_error when
  // it cannot listen there.
  void start(const std::string& address, int port);
  int port() const { return port_; }
  // Stops listening, cuts delays short and waits for the server's threads.
  void stop();

 private:
  struct Answer;
  struct Signer;
  void install();
  bool refuseBadLength(const httplib::Request& req, httplib::Response& res);
  void handle(const std::string& route, const httplib::Request& req, httplib::Response& res);
  Answer versionAnswer(const httplib::Request& req);
  Answer hotfixAnswer(const httplib::Request& req);
  Answer analytics(const httplib::Request& req);
  Answer file(const httplib::Request& req, const std::filesystem::path& path, const std::string& contentType);
  std::string base(const httplib::Request& req) const;
  bool waitOrStop(std::chrono::milliseconds delay);  // false when stopped while waiting

  Settings settings_;
  std::filesystem::path root_;  // the content folder, links resolved
  std::shared_ptr<const Print> print_;
  FaultPlan faults_;
  std::shared_ptr<const Signer> signer_;  // null: hotfix answers go unsigned
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;  // guards stopping_
  std::condition_variable stopped_;
  bool stopping_ = false;
};

}  // namespace devserver
