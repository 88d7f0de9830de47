#pragma once
// One web request: a GET, or a PUT of a text body, to an http(s) URL, or a local read of a
// file ("file://" URL or plain path) or of an archive entry ("jar:file://ARCHIVE!/ENTRY",
// ARCHIVE a zip file or a directory). The caller starts it and then polls isDone() once a
// frame; the work happens on other threads and nothing here blocks.
//
// Main thread only. Shared ownership: the poller and the caller both hold the request.
// After dispose() the outcome accessors throw ObjectDisposedError.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/web/WebResult.h"

namespace engine {

struct WebRequestState;

class WebRequest : public Object {
  struct Tag {};

 public:
  static std::shared_ptr<WebRequest> get(std::string url);
  static std::shared_ptr<WebRequest> put(std::string url, std::string body);

  WebRequest(Tag, std::string url, std::string method, std::string body);
  ~WebRequest() override;  // cancels a running transfer

  const char* typeName() const override { return "WebRequest"; }

  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }

  // Before start only; a name or value with a line break or a bad name is an ArgumentError.
  void setRequestHeader(std::string name, std::string value);
  // Whole seconds for the whole transfer; 0 means none. Before start only.
  int timeout() const { return timeoutSeconds_; }
  void setTimeout(int seconds);

  // InvalidOperationError when started before, ObjectDisposedError after dispose.
  void start();
  bool isStarted() const { return started_; }
  // Cheap: one atomic load. ObjectDisposedError after dispose.
  bool isDone() const;

  // The outcome; InProgress, 0 and empty until done.
  WebResult result() const;
  long responseCode() const;  // HTTP status, 0 for local reads and when no answer came
  const std::string& error() const;
  std::string text() const;
  const std::vector<std::uint8_t>& data() const;

  // Frees the outcome; a running transfer is cancelled. Idempotent.
  void dispose();
  bool isDisposed() const { return disposed_; }

  // Stops the network thread and the local reader (they restart on the next start);
  // requests still running finish as connection errors. Also runs at process exit.
  static void shutdownNetwork();

 private:
  const WebRequestState& doneState() const;  // throws when disposed; null-object when not done
  void checkNotStarted(const char* what) const;

  std::string url_;
  std::string method_;
  std::string body_;
  std::vector<std::pair<std::string, std::string>> headers_;
  int timeoutSeconds_ = 0;
  bool started_ = false;
  bool disposed_ = false;
  bool network_ = false;
  std::shared_ptr<WebRequestState> state_;
};

}  // namespace engine
