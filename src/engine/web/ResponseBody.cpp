/*
 * Takes in one answer: begin() checks it and picks a file sink or a memory buffer, write() or
 * take() adds the bytes, and finish() publishes the outcome in the shared request state. A refusal
 * on the way is only remembered, with its first reason, until finish() turns it into the request's
 * error. A file body with a step and workers goes through a stream: the worker follows the growing
 * file, hashes it and calls back into finishFile(). Otherwise the MD5 digest, if asked for, is
 * computed here as bytes arrive. A cancelled request ends without anything being published.
 */
#include "engine/web/ResponseBody.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "engine/core/AsciiText.h"

namespace engine {

namespace {

constexpr const char* kAborted = "request aborted: the engine is shut down";

EVP_MD_CTX* ctx(void* p) { return static_cast<EVP_MD_CTX*>(p); }

// Both ends are inclusive: "bytes 0-99/200" gives first 0, last 99 and total 200, which is 100
// bytes.
struct ContentRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::optional<std::uint64_t> total;  // none for "*"
};

// Reads the digits at the front of text and removes them, so that calls can be chained along a
// header. With no digit there, or a number beyond 64 bits, it returns false and leaves text as it
// was.
bool parseNumber(std::string_view& text, std::uint64_t& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

// "bytes FIRST-LAST/TOTAL" or "bytes FIRST-LAST/*".
std::optional<ContentRange> parseContentRange(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  // Six characters are "bytes" and one space, which also keeps the index in the loop below within
  // the text.
  if (text.size() < 6) return std::nullopt;
  for (std::size_t i = 0; i < 5; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != "bytes"[i]) return std::nullopt;
  text.remove_prefix(5);
  if (text.empty() || text.front() != ' ') return std::nullopt;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  ContentRange range;
  if (!parseNumber(text, range.first) || text.empty() || text.front() != '-') return std::nullopt;
  text.remove_prefix(1);
  if (!parseNumber(text, range.last) || text.empty() || text.front() != '/') return std::nullopt;
  text.remove_prefix(1);
  // With "*" the total stays empty, so begin() can check where the range starts but not that it
  // reaches the end of the file.
  if (text == "*") return range.last >= range.first ? std::optional(range) : std::nullopt;
  std::uint64_t total = 0;
  if (!parseNumber(text, total) || !text.empty()) return std::nullopt;
  range.total = total;
  // last is an offset, so it must stay below the total: "100-199/200" passes, "100-200/200" does
  // not.
  if (range.last < range.first || range.last >= total) return std::nullopt;
  return range;
}

}  // namespace

ResponseBody::ResponseBody(std::shared_ptr<WebRequestState> state, BodyWorkers* workers)
    : state_(std::move(state)), workers_(workers) {
  // A copy of its own, because begin() replaces it with the cap for error pages.
  limit_ = state_->maxBytes;
}

// A body dropped before finish() must still set the request done, or a caller polling for it would
// wait forever. The memory body is cleared first, so no partial data is published beside the
// error.
ResponseBody::~ResponseBody() {
  if (md5_) EVP_MD_CTX_free(ctx(md5_));
  if (stream_) stream_->cancel();
  // The sink's own destructor removes an uncommitted partial file.
  if (!finished_ && !state_->done.load(std::memory_order_acquire) && !state_->cancelled.load()) {
    state_->data.clear();
    state_->finish(WebResult::ConnectionError, 0, kAborted);
  }
}

// Returns false so that callers can write "return refuse(...)". Nothing is published here:
// finish() does that, as a DataProcessingError with the first reason, since later ones are often
// only its consequences. The stream is cancelled before the sink gives up the temporary file the
// worker reads.
bool ResponseBody::refuse(std::string why) {
  if (!failed_) {
    failed_ = true;
    failure_ = std::move(why);
  }
  if (stream_) stream_->cancel();
  stream_.reset();
  sink_.abort();
  return false;
}

bool ResponseBody::begin(long status, std::int64_t announced, std::string_view contentRange, bool encoded) {
  if (begun_) return !failed_;
  begun_ = true;
  auto& state = *state_;
  const bool success = status == 0 || (status >= 200 && status < 300);
  const bool errorPage = state.toFile() && !success;  // kept in memory, never in the file

  std::uint64_t from = 0;
  // If the server ignores the range and sends 200, from stays 0 and the body is taken as the whole
  // file. With rangeStart 500, "bytes 500-999/1000" passes (999 + 1 = 1000), while "bytes
  // 500-899/1000" is refused because it stops early.
  if (state.rangeStart > 0 && status == 206) {
    auto range = parseContentRange(contentRange);
    // Appending anything but the rest of the file from the asked offset would corrupt it.
    if (!range || range->first != state.rangeStart || (range->total && range->last + 1 != *range->total)) {
      if (state.resume) dropPartial();
      return refuse("the server answered 206 with Content-Range \"" + std::string(contentRange) +
                    "\" to a request for the bytes from " + std::to_string(state.rangeStart) + " (" + state.url + ")");
    }
    from = state.rangeStart;
  }

  if (!encoded && announced >= 0) state.expected.store(announced);
  // The limit covers the whole file, kept bytes included: 600 kept and 500 announced exceed a
  // limit of 1000, and the answer is refused before a byte is written.
  if (!errorPage && limit_ > 0 && !encoded && announced >= 0 && from + std::uint64_t(announced) > limit_) {
    return refuse("response too large: " + std::to_string(from + std::uint64_t(announced)) +
                  " bytes announced, the limit is " + std::to_string(limit_) + " bytes (" + state.url + ")");
  }

  if (state.toFile() && !errorPage) {
    FileSink::Options options;
    options.resume = from > 0;
    options.durable = state.durable;
    options.keepTemporaryName = state.keepPartName;
    if (!sink_.open(state.sinkTarget, options)) return refuse(sink_.error());
    if (from > 0 && sink_.size() != from) {
      // The partial file changed since the range was asked for.
      return refuse("the partial file " + sink_.temporaryPath().string() + " holds " + std::to_string(sink_.size()) +
                    " bytes, the server sent the bytes from " + std::to_string(from));
    }
    toFile_ = true;
    resumed_ = from > 0;
    // Set only after the size check above, since accept() counts these bytes towards the limit and
    // hashPartialFile() reads exactly this many.
    kept_ = from;
    state.resumedFrom.store(from);
    if (state.fileStep && workers_) {
      // The worker hashes the file from its first byte, a resumed file's kept ones included.
      stream_ = workers_->open(sink_.temporaryPath(), state.computeMd5);
      // Tells the worker that the kept bytes are already in the file and can be hashed before new
      // ones arrive.
      stream_->written(sink_.size());
    }
  } else {
    if (errorPage) {
      capSilently_ = true;
      limit_ = kErrorBodyCap;
    } else {
      resumed_ = from > 0;
      state.resumedFrom.store(from);
    }
    if (announced > 0) {
      // The announcement is only a hint, so at most 16 MiB are reserved on its word; a larger body
      // grows the vector as bytes really arrive.
      auto want = std::min<std::uint64_t>(std::uint64_t(announced), 16u << 20);
      if (limit_ > 0) want = std::min<std::uint64_t>(want, limit_);
      state.data.reserve(static_cast<std::size_t>(want));
    }
  }

  if (state.computeMd5 && !stream_) {
    md5_ = EVP_MD_CTX_new();
    if (!md5_ || EVP_DigestInit_ex(ctx(md5_), EVP_md5(), nullptr) != 1) return refuse("cannot start an MD5 digest");
    // The digest is of the whole file: the bytes a resumed file kept from before are read
    // once, here, and the rest is hashed as it arrives.
    if (toFile_ && resumed_) {
      std::string readError;
      if (!hashPartialFile(readError)) return refuse(readError);
    }
  }
  return true;
}

bool ResponseBody::accept(const std::uint8_t* bytes, std::size_t count) {
  if (failed_) return false;
  // Turned down without marking the body failed, because finish() publishes nothing for a
  // cancelled request.
  if (state_->cancelled.load()) return false;
  // Reaching the limit exactly is allowed: with limit 1000, 600 kept and 300 received, a block of
  // 100 passes and one of 101 is refused.
  const std::uint64_t after = kept_ + received_ + count;
  if (limit_ > 0 && after > limit_ && !capSilently_) {
    return refuse("response too large: more than " + std::to_string(limit_) + " bytes (" + state_->url + ")");
  }
  return true;
}

bool ResponseBody::write(const std::uint8_t* bytes, std::size_t count) {
  if (!accept(bytes, count)) return false;
  if (toFile_) {
    if (!sink_.write(std::span(bytes, count))) return refuse(sink_.error());
    // Reported after the write, so that the worker is not sent ahead of bytes the sink has yet to
    // take.
    if (stream_) stream_->written(sink_.size());
  } else {
    std::size_t room = count;
    // With the cap at 1048576 and 1048000 bytes stored, a block of 1000 adds 576 and later blocks
    // add none. The comparison keeps the unsigned subtraction from wrapping. The call still
    // succeeds, so the transfer can run to its end.
    if (capSilently_) room = std::min<std::size_t>(count, limit_ > state_->data.size() ? limit_ - state_->data.size() : 0);
    state_->data.insert(state_->data.end(), bytes, bytes + room);
  }
  if (md5_) EVP_DigestUpdate(ctx(md5_), bytes, count);
  received_ += count;
  state_->received.store(received_, std::memory_order_relaxed);
  return true;
}

bool ResponseBody::take(std::vector<std::uint8_t>&& bytes) {
  // Only an empty, uncapped memory body can adopt the vector; anything else has to append or cut,
  // which write() does.
  if (toFile_ || !state_->data.empty() || capSilently_) return write(bytes.data(), bytes.size());
  if (!accept(bytes.data(), bytes.size())) return false;
  if (md5_) EVP_DigestUpdate(ctx(md5_), bytes.data(), bytes.size());
  received_ += bytes.size();
  state_->received.store(received_, std::memory_order_relaxed);
  // Moved last, because the digest and the count above still read bytes.
  state_->data = std::move(bytes);
  return true;
}

bool ResponseBody::hashPartialFile(std::string& error) {
  const auto path = sink_.temporaryPath();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::uint8_t> chunk(256 * 1024);
  // Bounded by kept_ and not by the end of the file; a read of 0 bytes before that means the file
  // has shrunk and counts as an error.
  for (std::uint64_t left = kept_; left > 0;) {
    ssize_t n = ::read(fd, chunk.data(), std::size_t(std::min<std::uint64_t>(left, chunk.size())));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot read " + path.string() + ": " + (n < 0 ? std::strerror(errno) : "it is shorter than it was");
      break;
    }
    EVP_DigestUpdate(ctx(md5_), chunk.data(), std::size_t(n));
    left -= std::uint64_t(n);
  }
  ::close(fd);
  // The empty message doubles as the success flag, so the caller must pass in an empty string.
  return error.empty();
}

void ResponseBody::finish(WebResult kind, long status, std::string error) {
  if (finished_) return;
  finished_ = true;
  auto& state = *state_;
  // Taken out of the member so that the destructor cannot cancel a stream that is finishing.
  auto stream = std::move(stream_);
  if (state.cancelled.load()) {
    if (stream) stream->cancel();
    sink_.abort();
    return;
  }
  if (failed_) {
    kind = WebResult::DataProcessingError;
    error = failure_;
    state.data.clear();
  }
  // The callback holds a shared pointer to this body, so the body must be owned by a shared_ptr.
  // finished_ is already set, so finishFile() alone publishes from here on.
  if (kind == WebResult::Success && stream) {
    // The worker hashes the rest, then finishes the file there.
    stream->finish([self = shared_from_this(), status](Result<std::string> digest, bool stopped) {
      self->finishFile(status, std::move(digest), stopped);
    });
    return;
  }
  if (stream) stream->cancel();
  if (kind == WebResult::Success) {
    std::string digest = takeDigest();
    // Reached when the body has no workers: the step then runs on the calling thread.
    if (toFile_ && state.fileStep) {
      finishFile(status, std::move(digest), false);
      return;
    }
    if (toFile_ && !sink_.commit()) {
      state.finish(WebResult::DataProcessingError, status, sink_.error());
      return;
    }
    // Stored before state.finish() below, because readers look at md5 once the request is done.
    state.md5 = std::move(digest);
  } else if (kind == WebResult::ConnectionError && state.keepPartial) {
    sink_.keep();  // a broken-off transfer: the next attempt resumes from what arrived
  } else {
    sink_.abort();
  }
  state.finish(kind, status, std::move(error));
}

// Finalises the digest context, so it can be called once only; the finished_ guard in finish()
// sees to that. The 16 bytes of an MD5 become 32 hex digits.
std::string ResponseBody::takeDigest() {
  if (!md5_) return {};
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_DigestFinal_ex(ctx(md5_), out, &size);
  return lowerHex(std::span<const std::uint8_t>(out, size));
}

void ResponseBody::finishFile(long status, Result<std::string> digest, bool stopped) {
  auto& state = *state_;
  // Checked again, since the request may have been cancelled while the worker was still hashing.
  if (state.cancelled.load()) {
    sink_.abort();
    return;
  }
  if (!digest) {
    if (stopped && state.keepPartial)
      sink_.keep();  // cut off like a broken transfer: the next attempt resumes
    else
      sink_.abort();
    state.finish(stopped ? WebResult::ConnectionError : WebResult::DataProcessingError, status, digest.error());
    return;
  }
  const auto path = state.keepPartName ? sink_.temporaryPath() : sink_.target();
  if (!sink_.commit()) {
    state.finish(WebResult::DataProcessingError, status, sink_.error());
    return;
  }
  // The step runs after the commit, so it works on the finished file. A std::exception from it
  // becomes a failed status instead of escaping into the worker. If the step fails, the request
  // fails but the file stays committed.
  Status stepped = Failure("the file step failed");
  try {
    stepped = state.fileStep(FinishedFile{path, status, kept_, digest.value()});
  } catch (const std::exception& e) {
    stepped = Failure(std::string("the file step failed: ") + e.what());
  }
  if (!stepped) {
    state.finish(WebResult::DataProcessingError, status, stepped.error());
    return;
  }
  state.md5 = std::move(digest).value();
  state.finish(WebResult::Success, status, {});
}

void ResponseBody::dropPartial() {
  if (state_->toFile()) ::unlink(FileSink::partPath(state_->sinkTarget).c_str());
}

}  // namespace engine
