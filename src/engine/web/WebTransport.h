#pragma once
// The network side of web requests: one libcurl multi handle driven by one thread that
// all http(s) requests of an engine share. It is an engine service (webService<WebTransport>),
// made with the first request; its thread starts with the first transfer and stops at
// shutdown() or with the engine, ending the requests still running as connection errors.
//
// Body bytes are written on the network thread (to memory or to a file sink); a file is
// committed (flushed, renamed into place) by a job of the engine's job service, handed over
// through the engine's post queue, so the network thread never waits for the disk to sync; a
// file that is not to be flushed (FileSinkOptions::durable off) is closed and renamed here.
// Requests with transfer slots (TransferSlots) wait here for a free one. A file body with a
// finishing step is hashed and finished by the transport's body workers (BodyWorkers), which
// stop right after the network thread.
//
// Callers only queue work here (submit, cancel); they never wait for the network.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/web/BodyWorkers.h"
#include "engine/web/WebRequestState.h"

namespace engine {

class Engine;
class ResponseBody;

class WebTransport : public std::enable_shared_from_this<WebTransport> {
 public:
  explicit WebTransport(Engine& engine);
  ~WebTransport();  // stops the thread; running requests end as connection errors
  WebTransport(const WebTransport&) = delete;
  WebTransport& operator=(const WebTransport&) = delete;

  // Hands a started request to the network thread (started if it is not running).
  void submit(std::shared_ptr<WebRequestState> state);
  // Drops the transfer of a disposed request and frees it; its outcome is never written.
  void cancel(const std::shared_ptr<WebRequestState>& state);
  // Stops the thread and frees every transfer; the next submit starts a new thread.
  void shutdown();

  // How many transfers the network thread holds (for tests of cancellation).
  std::size_t activeTransfers() const { return transferCount_.load(); }
  // Body bytes of every transfer that has ended (whatever its outcome): what this engine
  // downloaded, for a host's summary. Any thread.
  std::uint64_t bytesReceived() const { return bytesReceived_.load(std::memory_order_relaxed); }

 private:
  struct Transfer;
  void run();
  void startTransfer(const std::shared_ptr<WebRequestState>& state);
  void completeTransfer(void* easy, int code);
  void commitLater(std::shared_ptr<ResponseBody> body, long status);
  void dropTransfer(WebRequestState* state);
  // Takes a slot for a request that has slots, or queues it; false when it must wait.
  bool takeSlot(const std::shared_ptr<WebRequestState>& state);
  // Gives the slot of an ended transfer to the next request waiting for one.
  void freeSlot(const WebRequestState& state);

  Engine& engine_;
  void* multi_ = nullptr;  // CURLM*, used by the network thread only (and wakeup from any thread)

  std::mutex lifeMutex_;  // guards thread_ (start and stop)
  std::thread thread_;

  std::mutex queueMutex_;  // guards incoming_, cancelled_, stopping_
  std::vector<std::shared_ptr<WebRequestState>> incoming_;
  std::vector<std::shared_ptr<WebRequestState>> cancelled_;
  bool stopping_ = false;

  // Network thread only.
  std::unordered_map<WebRequestState*, std::unique_ptr<Transfer>> transfers_;
  std::atomic<std::size_t> transferCount_{0};
  struct SlotQueue {
    int busy = 0;
    std::deque<std::shared_ptr<WebRequestState>> waiting;
  };
  std::unordered_map<const TransferSlots*, SlotQueue> slotQueues_;
  std::atomic<std::uint64_t> bytesReceived_{0};
  BodyWorkers bodyWorkers_;
};

}  // namespace engine
