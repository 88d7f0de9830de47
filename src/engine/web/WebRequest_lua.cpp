// Web requests for scripts: GET and PUT, headers, a time-out, the body as text or bytes, or
// streamed into a file of the data directory through a file download handler. Local reads
// (file:// addresses, paths, jar:file:// entries) are confined as File is.

#include <memory>
#include <string>

#include "engine/core/RecordFields.h"
#include "engine/lua/Publish.h"
#include "engine/storage/Files.h"
#include "engine/web/ConfinedAddress.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebResult.h"

namespace engine {

namespace {

// Where a request's body goes instead of memory: a file, written whole when the request
// succeeds (through "<path>.part").
struct FileDownloadHandler {
  // Kept as the script wrote it. SetDownloadHandler resolves it again, and that resolved path, not
  // this string, is what the request receives.
  std::string path;
  bool resume = false;       // continue the .part file an earlier attempt left
  bool keepPartial = false;  // leave the .part file when the transfer breaks off
};

// Moves the pointer into the wrapper through which a script gets its share in the request; Get,
// Put and SendWebRequest all return through here.
lua::Owned<WebRequest> owned(std::shared_ptr<WebRequest> r) { return {std::move(r)}; }

}  // namespace

// Registers the result enum, the file handler and the request itself. The lambdas forward to
// WebRequest almost without logic of their own, so its rules reach scripts unchanged: settings
// only before the start, and outcome accessors that throw after Dispose. The two checks added on
// this side concern where a script may read and write.
void publishWebRequests(lua::Publisher& lua) {
  // Static storage keeps the rows alive after this function returns. The table is written by hand,
  // so a value added to WebResult needs a row here too.
  static constexpr EnumValue<WebResult> results[] = {
      {"InProgress", WebResult::InProgress, "not done yet"},
      {"Success", WebResult::Success, "an answer with a status below 400, or a local read that worked"},
      {"ConnectionError", WebResult::ConnectionError, "no usable answer: refused, timed out, dropped, a missing local file"},
      {"ProtocolError", WebResult::ProtocolError, "the server answered with a status of 400 or more"},
      {"DataProcessingError", WebResult::DataProcessingError, "the answer could not be processed (too large, bad encoding)"},
  };
  lua.publishEnum<WebResult>("WebResult", results, "How a web request ended.");

  // A handler opens no file and starts nothing; it only carries the path and the two flags until
  // SetDownloadHandler reads them.
  lua.publish<FileDownloadHandler>("FileDownloadHandler",
                                   "Sends a web request's body into a file of the data directory.")
      .factory([](const std::string& path) {
                 // The resolved path is dropped: the call is made for its check, so a path that is
                 // refused for writing fails in New, under that name, and not first when the
                 // handler is attached.
                 Files::resolve(path, Files::Access::Write, "FileDownloadHandler.New");
                 // Only the path is given; resume and keepPartial keep their false defaults until
                 // the script sets the fields.
                 return FileDownloadHandler{path};
               },
               "FileDownloadHandler.New(path): the file appears whole once the request succeeds.", {"path"})
      .readOnlyField("path", &FileDownloadHandler::path, "The file the body goes to.")
      .field("resume", &FileDownloadHandler::resume, "Continue the partial file an earlier attempt left.")
      .field("keepPartial", &FileDownloadHandler::keepPartial,
             "Keep the partial file when the transfer breaks off, for a later resume.");

  // Outcome properties may be read before the request is done, but then give InProgress, 0 or
  // empty values, so a script has to look at isDone first.
  lua.publish<WebRequest>("WebRequest", "One GET or PUT: start it, then poll isDone (or yield it in a routine).")
      .base<Object>()
      .staticMethod("Get", [](const std::string& url) { return owned(WebRequest::get(url)); },
                    "A GET of an http(s) URL or a local read, not started yet.", {"url"})
      .staticMethod("Put", [](const std::string& url, const std::string& body) { return owned(WebRequest::put(url, body)); },
                    "A PUT of a text body, not started yet.", {"url", "body"})
      .property("url", [](const WebRequest& r) { return r.url(); }, "Its address.")
      .property("method", [](const WebRequest& r) { return r.method(); }, "\"GET\" or \"PUT\".")
      .method("SetRequestHeader", [](WebRequest& r, const std::string& name, const std::string& value) {
                // The name and value checks are setRequestHeader's own; nothing is filtered on
                // this side.
                r.setRequestHeader(name, value);
              },
              "Adds a header before the start; a bad name or a line break in either is an error.", {"name", "value"})
      .property("timeout", [](const WebRequest& r) { return r.timeout(); }, [](WebRequest& r, int s) { r.setTimeout(s); },
                "Whole seconds for the whole transfer, 0 for none; set before the start.")
      .method("SetDownloadHandler", [](WebRequest& r, const FileDownloadHandler& h) {
                // The options are filled by position, so the order must match FileSinkOptions:
                // resume, then keepPartial. The remaining members keep their defaults, so a
                // script's file is durable and is renamed to its target. Values are copied now;
                // changing the handler afterwards does not affect this request.
                r.setFileSink(Files::resolve(h.path, Files::Access::Write, "WebRequest:SetDownloadHandler"),
                              FileSinkOptions{h.resume, h.keepPartial});
              },
              "Streams the body of a successful answer into the handler's file instead of memory; before the start.",
              {"handler"})
      .property("downloadPath", [](const WebRequest& r) { return r.fileSink().string(); },
                "The file the body goes to, or \"\" for a body in memory.")
      .method("SetComputeMd5", [](WebRequest& r, bool on) { r.setComputeMd5(on); },
              "Computes the MD5 of the body as it arrives (read md5 once done); before the start.", {"on"})
      .method("SendWebRequest", [](std::shared_ptr<WebRequest> r) {
                // Must come before start(), which hands the work to other threads. Get and Put do
                // not make this check, so another way for scripts to start a request would have to
                // make it as well.
                checkConfinedAddress(r->url(), "WebRequest:SendWebRequest");
                r->start();
                // Returns the same request, not a copy, so a routine that yields the result waits
                // on the object the script already holds.
                return owned(std::move(r));
              },
              "Starts it and returns it, so a routine can yield it; a second start is an error.")
      .property("isStarted", [](const WebRequest& r) { return r.isStarted(); }, "Whether it was started.")
      .property("isDone", [](const WebRequest& r) { return r.isDone(); }, "Whether it has finished.")
      .property("result", [](const WebRequest& r) { return r.result(); }, "How it ended (InProgress until done).")
      .property("responseCode", [](const WebRequest& r) { return r.responseCode(); },
                "The HTTP status; 0 for a local read or when no answer came.")
      .property("error", [](const WebRequest& r) { return r.error(); }, "Why it failed, or \"\".")
      .property("text", [](const WebRequest& r) { return r.text(); }, "The body as text.")
      .property("data", [](const WebRequest& r) { return r.data(); }, "The body as bytes (empty when it went into a file).")
      .property("md5", [](const WebRequest& r) { return r.md5(); }, "Lower-case hex MD5 of the body when asked for and successful.")
      .property("downloadedBytes", [](const WebRequest& r) { return static_cast<std::int64_t>(r.bytesReceived()); },
                "Body bytes received so far.")
      .property("expectedBytes", [](const WebRequest& r) { return r.expectedBytes(); },
                "The announced body size, -1 when unknown.")
      .method("Dispose", [](WebRequest& r) { r.dispose(); }, "Frees the outcome; a running transfer is cancelled.")
      .property("isDisposed", [](const WebRequest& r) { return r.isDisposed(); }, "Whether Dispose ran.");
}

}  // namespace engine
