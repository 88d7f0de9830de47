#pragma once
// One web request: a GET, or a PUT of a text body, to an http(s) URL, or a local read of a
// file ("file://" URL or plain path) or of an archive entry ("jar:file://ARCHIVE!/ENTRY",
// ARCHIVE a zip file or a directory). The caller starts it and then polls isDone() once a
// frame; the work happens on the current engine's network thread (and its body workers) and
// job service, and nothing here blocks.
//
// The body is kept in memory (up to a size limit) or streamed into a file that appears under
// its name only when the request succeeds; an MD5 of it can be computed as it arrives, and a
// GET can ask for the bytes from an offset (to resume a partial file).
//
// Main thread only. Shared ownership: the poller and the caller both hold the request.
// After dispose() the outcome and progress accessors throw ObjectDisposedError.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/JobService.h"
#include "engine/core/Object.h"
#include "engine/web/FileStep.h"
#include "engine/web/WebResult.h"

namespace engine {

struct WebRequestState;
class WebTransport;

struct FileSinkOptions {
  // Continue the partial file ("<target>.part") an earlier attempt left: the request asks
  // for the bytes from its size and appends them only when the server answers 206 with a
  // Content-Range from exactly there; a 200 answer starts the file over.
  bool resume = false;
  // Leave the partial file in place when the transfer breaks off (a connection error), so a
  // later attempt with `resume` continues it; any other failure still removes it.
  bool keepPartial = false;
  // Flush the file and sync its folder when the body is complete. A caller that syncs many
  // files at once later (the download queue) turns it off.
  bool durable = true;
  // A complete body stays in "<target>.part" instead of being renamed to the target: for a
  // caller that checks the file and moves it into place itself.
  bool keepPartName = false;
};

// Transfer slots that http(s) requests share: at most `count` of them transfer at once. The
// others wait on the network thread in the order they were started (a request started `ahead`
// goes before those waiting), and a slot that frees goes to the next one at once, without a
// round trip through the main thread.
struct TransferSlots {
  int count = 1;
};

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

  // Connection settings of http(s) requests, before start only (local reads ignore them).
  // Whole seconds to set up the connection; 0: the transport's default of 300 s.
  int connectTimeout() const { return connectTimeoutSeconds_; }
  void setConnectTimeout(int seconds);
  // Fails the request when fewer than bytesPerSecond arrive over `seconds` in a row; 0: off.
  void setLowSpeedLimit(long bytesPerSecond, int seconds);
  long lowSpeedBytesPerSecond() const { return lowSpeedBytesPerSecond_; }
  int lowSpeedSeconds() const { return lowSpeedSeconds_; }
  // Redirects followed (5 unless set); 0: a redirect is the answer.
  int maxRedirects() const { return maxRedirects_; }
  void setMaxRedirects(int count);
  // A PEM file of the certificate authorities to trust instead of the system's.
  const std::string& caFile() const { return caFile_; }
  void setCaFile(std::string path);

  // Body settings, before start only.
  static constexpr std::uint64_t kDefaultMemoryLimit = std::uint64_t(256) << 20;
  // The most bytes the request keeps: a larger body, announced or received, fails the request
  // as a DataProcessingError. 0: no limit. Unless set: kDefaultMemoryLimit for a body in
  // memory, none for a file sink.
  void setMaxResponseBytes(std::uint64_t bytes);
  std::uint64_t maxResponseBytes() const;
  // Streams the body of a 2xx answer into `target` (through "<target>.part", renamed into
  // place on success; removed on failure, cancel and dispose). data() stays empty then.
  void setFileSink(std::filesystem::path target, FileSinkOptions options = {});
  const std::filesystem::path& fileSink() const { return sinkTarget_; }
  // A GET of the bytes from `offset` for a body in memory (a file sink resumes by its option
  // instead). A 206 answer must start exactly there; a 200 answer brings the whole body.
  void setRangeStart(std::uint64_t offset);
  std::uint64_t rangeStart() const { return rangeStart_; }
  // Computes the MD5 of the body as it arrives (of the whole file for a resumed sink).
  void setComputeMd5(bool compute);
  // With a file sink: work on the complete file (closed, flushed when durable) that runs
  // before the request reports done, so the caller hears of a file already handled. It runs
  // off the main thread and, for http(s), off the network thread too: on a body worker that
  // also computes the MD5 as the file grows, reading it back while the transfer goes on, so
  // the digest is ready soon after the last byte; a large file is worth it, a small one is
  // cheaper hashed on the network thread without a step. Only a successful body (a 2xx answer
  // or a local read) reaches it. Before start only.
  void setFileStep(FileStep step);
  // Transfers in one of these slots (http(s) only; local reads ignore them). Before start only.
  void setTransferSlots(std::shared_ptr<const TransferSlots> slots, bool ahead = false);

  // Progress, readable while the request runs (0 and -1 before start).
  std::uint64_t bytesReceived() const;  // body bytes of this answer
  std::int64_t expectedBytes() const;   // its Content-Length; -1 when unknown or encoded
  std::uint64_t resumedFrom() const;    // bytes kept from before: a partial file or the range asked for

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
  // Lower-case hex MD5 of the body when asked for and successful; empty otherwise.
  const std::string& md5() const;

  // Frees the outcome; a running transfer is cancelled. Idempotent.
  void dispose();
  bool isDisposed() const { return disposed_; }

  // Stops the current engine's network thread (it restarts with the next request); http(s)
  // requests still running finish as connection errors. The engine's end does the same.
  static void shutdownNetwork();

 private:
  const WebRequestState& doneState() const;  // throws when disposed; null-object when not done
  const WebRequestState& progressState() const;  // throws when disposed; null-object before start
  void checkNotStarted(const char* what) const;

  std::string url_;
  std::string method_;
  std::string body_;
  std::vector<std::pair<std::string, std::string>> headers_;
  int timeoutSeconds_ = 0;
  int connectTimeoutSeconds_ = 0;
  long lowSpeedBytesPerSecond_ = 0;
  int lowSpeedSeconds_ = 0;
  int maxRedirects_ = 5;
  std::string caFile_;
  std::uint64_t maxBytes_ = 0;
  bool maxBytesSet_ = false;
  std::filesystem::path sinkTarget_;
  FileSinkOptions sinkOptions_;
  std::shared_ptr<const TransferSlots> slots_;
  bool slotAhead_ = false;
  std::uint64_t rangeStart_ = 0;
  bool computeMd5_ = false;
  FileStep fileStep_;

  bool started_ = false;
  bool disposed_ = false;
  std::shared_ptr<WebRequestState> state_;
  std::weak_ptr<WebTransport> transport_;  // an http(s) request's, for cancelling
  JobHandle job_;                          // a local read's
};

}  // namespace engine
