#pragma once
// What a started web request shares with the threads that carry it out. The request part
// is fixed before the hand-over; progress counters are atomics the main thread may read at
// any time; the outcome is written by one worker and published by the release store of
// done, so the main thread reads it only after seeing done.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/BackgroundWork.h"
#include "engine/web/FileStep.h"
#include "engine/web/WebResult.h"

namespace engine {

struct TransferSlots;

struct WebRequestState {
  // Request, immutable once started.
  std::string url;
  std::string method;  // "GET" or "PUT"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int timeoutSeconds = 0;         // whole transfer; 0: none
  int connectTimeoutSeconds = 0;  // 0: the transport's default
  long lowSpeedBytesPerSecond = 0;
  int lowSpeedSeconds = 0;        // with the above: abort when slower for this long; 0: off
  int maxRedirects = 5;
  std::string caFile;             // empty: the system's trusted certificates
  std::uint64_t maxBytes = 0;     // body limit; 0: none
  std::filesystem::path sinkTarget;  // empty: the body is kept in memory
  bool resume = false;            // with a sink: continue its partial file
  bool keepPartial = false;       // with a sink: a broken-off transfer leaves its partial file
  bool durable = true;            // with a sink: flush the file and sync its folder at the end
  bool keepPartName = false;      // with a sink: a complete body stays in "<target>.part"
  std::uint64_t rangeStart = 0;   // bytes asked from this offset; with resume set at transfer start
  bool computeMd5 = false;
  FileStep fileStep;  // with a sink: run on the complete file before done
  std::shared_ptr<const TransferSlots> slots;  // null: none
  bool slotAhead = false;

  // Progress, written by the worker while the request runs.
  std::atomic<std::uint64_t> received{0};
  std::atomic<std::int64_t> expected{-1};
  std::atomic<std::uint64_t> resumedFrom{0};

  // Outcome, written by one worker thread before done is set.
  WebResult result = WebResult::InProgress;
  long responseCode = 0;
  std::string error;
  std::vector<std::uint8_t> data;
  std::string md5;  // lower-case hex of the body, when asked for and successful

  std::atomic<bool> done{false};
  std::atomic<bool> cancelled{false};  // set by dispose; workers drop the transfer
  BackgroundWork::Token work;          // pending for the virtual clock until done or disposed

  bool toFile() const { return !sinkTarget.empty(); }

  void finish(WebResult kind, long code, std::string errorText) {
    result = kind;
    responseCode = code;
    error = std::move(errorText);
    done.store(true, std::memory_order_release);
    work.release();
  }
};

}  // namespace engine
