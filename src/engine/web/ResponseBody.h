#pragma once
// How the body of one answer is taken in, by whichever thread carries out the request:
// kept in memory or streamed into a file sink, held to the request's size limit, hashed
// with MD5 as it arrives, and checked against the byte range that was asked for. It also
// ends the request: finish() publishes the outcome, and a body dropped unfinished (its
// thread stopped, its job dropped) ends the request as aborted and removes the partial file.
// A file body with a finishing step is hashed by a body worker (BodyWorkers) instead, and
// its success is published by that worker once the step ran.
//
// Used by one thread at a time; hand-overs between threads go through locked queues.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/FileSink.h"
#include "engine/web/BodyWorkers.h"
#include "engine/web/WebRequestState.h"

namespace engine {

class ResponseBody : public std::enable_shared_from_this<ResponseBody> {
 public:
  // Error bodies of requests with a file sink are kept in memory up to this size.
  static constexpr std::size_t kErrorBodyCap = 1 << 20;

  // Without workers a file step runs on the thread that finishes the body. Made shared: a
  // body waiting for its worker is kept alive by it.
  explicit ResponseBody(std::shared_ptr<WebRequestState> state, BodyWorkers* workers = nullptr);
  ~ResponseBody();
  ResponseBody(const ResponseBody&) = delete;
  ResponseBody& operator=(const ResponseBody&) = delete;

  // The answer's body begins: its status (0 for a local read), its announced length (-1 when
  // unknown), its Content-Range header and whether it is content-encoded (its announced
  // length then counts encoded bytes). Only the first call counts. false when the body is
  // refused; failed() then holds why.
  bool begin(long status, std::int64_t announced, std::string_view contentRange, bool encoded);
  bool begun() const { return begun_; }
  // false when the bytes are refused (limit, failed write, cancelled request).
  bool write(const std::uint8_t* bytes, std::size_t count);
  // The same for a whole body at once; a memory body takes the vector without copying.
  bool take(std::vector<std::uint8_t>&& bytes);

  // Finishing writes a file (blocking work for a job).
  bool writesFile() const { return toFile_ && !failed_; }
  bool failed() const { return failed_; }

  // Ends the request. A failure of the body itself (refused range, limit, failed write) takes
  // precedence over `kind`. Success commits the file and the digest; any other outcome
  // removes the partial file. Nothing is published for a cancelled request.
  void finish(WebResult kind, long status, std::string error);
  // Removes the partial file of a resumed request (the server refused its range).
  void dropPartial();

 private:
  bool refuse(std::string why);
  bool accept(const std::uint8_t* bytes, std::size_t count);
  // Adds the bytes a resumed partial file kept from before to the digest.
  bool hashPartialFile(std::string& error);
  // The digest of what was hashed here; "" when nothing was.
  std::string takeDigest();
  // The success of a file body with a step: commit, step, publish.
  void finishFile(long status, Result<std::string> digest, bool stopped);

  std::shared_ptr<WebRequestState> state_;
  FileSink sink_;
  BodyWorkers* workers_ = nullptr;
  std::shared_ptr<BodyWorkers::Stream> stream_;  // a file body with a step, while it is written
  void* md5_ = nullptr;  // EVP_MD_CTX, kept out of this header
  bool begun_ = false;
  bool finished_ = false;
  bool toFile_ = false;
  bool resumed_ = false;
  bool failed_ = false;
  std::string failure_;
  std::uint64_t kept_ = 0;      // bytes of a resumed partial file
  std::uint64_t received_ = 0;  // bytes of this answer
  std::uint64_t limit_ = 0;     // 0: none
  bool capSilently_ = false;    // an error body: cut at the cap, not refused
};

}  // namespace engine
