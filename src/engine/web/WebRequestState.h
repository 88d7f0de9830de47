#pragma once
// What a started web request shares with the thread that carries it out. The request
// part is fixed before the hand-over; the outcome is written by the worker and published
// by the release store of done, so the main thread reads it only after seeing done.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/BackgroundWork.h"
#include "engine/web/WebResult.h"

namespace engine {

struct WebRequestState {
  // Request, immutable once started.
  std::string url;
  std::string method;  // "GET" or "PUT"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int timeoutSeconds = 0;

  // Outcome, written by one worker thread before done is set.
  WebResult result = WebResult::InProgress;
  long responseCode = 0;
  std::string error;
  std::vector<std::uint8_t> data;

  std::atomic<bool> done{false};
  std::atomic<bool> cancelled{false};  // set by dispose; workers drop the transfer
  BackgroundWork::Token work;          // pending for the virtual clock until done or disposed

  void finish(WebResult kind, long code, std::string errorText) {
    result = kind;
    responseCode = code;
    error = std::move(errorText);
    done.store(true, std::memory_order_release);
    work.release();
  }
};

}  // namespace engine
