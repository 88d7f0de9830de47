#pragma once
// The network side of web requests: one libcurl multi handle driven by one thread that
// all http(s) requests share. The thread starts with the first request and stops at
// process exit or at shutdown(); requests still running then finish as connection errors.
//
// Callers on the main thread only queue work here (submit, cancel); they never wait for
// the network.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/web/WebRequestState.h"

namespace engine {

class WebTransport {
 public:
  // Hands a started request to the network thread (started on first use).
  static void submit(std::shared_ptr<WebRequestState> state);
  // Drops the transfer of a disposed request and frees it; its outcome is never written.
  static void cancel(const std::shared_ptr<WebRequestState>& state);
  // Stops the thread and frees every transfer; a later submit starts a new thread.
  static void shutdown();

  // How many transfers the network thread holds (for tests of cancellation).
  static std::size_t activeTransfers();

  WebTransport(const WebTransport&) = delete;
  WebTransport& operator=(const WebTransport&) = delete;
  ~WebTransport();

 private:
  struct Transfer;
  WebTransport();
  void run();
  void startTransfer(const std::shared_ptr<WebRequestState>& state);
  void completeTransfer(void* easy, int code);
  void dropTransfer(WebRequestState* state);
  void stop();

  void* multi_ = nullptr;  // CURLM*, used by the network thread only (and wakeup from any thread)
  std::thread thread_;

  std::mutex queueMutex_;  // guards incoming_, cancelled_, stopping_
  std::vector<std::shared_ptr<WebRequestState>> incoming_;
  std::vector<std::shared_ptr<WebRequestState>> cancelled_;
  bool stopping_ = false;

  // Network thread only.
  std::unordered_map<WebRequestState*, std::unique_ptr<Transfer>> transfers_;
  std::atomic<std::size_t> transferCount_{0};
};

}  // namespace engine
