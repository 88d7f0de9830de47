#pragma once
// Actions and received messages waiting for the main thread: any thread adds, the main thread
// runs them in the order they came. One mutex guards what waits; nothing runs under it, so an
// action may add more.
//
// Messages are kept as their ids and body bytes in one batch of reused buffers, not as an
// action each: a producer appends under the lock (many at once through a Writer), and the main
// thread swaps the whole batch out and runs it with the lock released. The two batches keep
// their buffers, so once they have grown to the traffic of a step nothing is allocated per
// message.
//
// Threads: Enqueue and Write from any thread; Run, Count and Clear on the main thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace shell {

class MainThreadQueue {
 public:
  using Action = std::function<void()>;
  // A received message while it is run; the body views the batch and is valid during the call.
  struct Message {
    std::uint32_t messageId;
    std::uint32_t sessionId;
    std::uint32_t returnId;
    std::span<const std::uint8_t> body;
  };

 private:
  struct Entry {
    std::uint32_t messageId = 0;
    std::uint32_t sessionId = 0;
    std::uint32_t returnId = 0;
    bool isAction = false;
    std::size_t at = 0;    // an action's index in `actions`; a message's first byte in `bodies`
    std::size_t size = 0;  // a message's body size
  };
  struct Batch {
    std::vector<Entry> entries;
    std::vector<std::uint8_t> bodies;
    std::vector<Action> actions;
  };

 public:
  // Appends messages under the lock it holds while it lives: take one per burst, not per message.
  class Writer {
   public:
    void Message(std::uint32_t messageId, std::uint32_t sessionId, std::uint32_t returnId,
                 std::span<const std::uint8_t> body) {
      batch_.entries.push_back({messageId, sessionId, returnId, false, batch_.bodies.size(), body.size()});
      batch_.bodies.insert(batch_.bodies.end(), body.begin(), body.end());
      queue_.waiting_.store(true, std::memory_order_release);
    }

   private:
    friend class MainThreadQueue;
    explicit Writer(MainThreadQueue& queue) : lock_(queue.mutex_), queue_(queue), batch_(queue.pending_) {}
    std::lock_guard<std::mutex> lock_;
    MainThreadQueue& queue_;
    Batch& batch_;
  };

  void Enqueue(Action action) {
    std::lock_guard lock(mutex_);
    pending_.entries.push_back({0, 0, 0, true, pending_.actions.size(), 0});
    pending_.actions.push_back(std::move(action));
    waiting_.store(true, std::memory_order_release);
  }
  Writer Write() { return Writer(*this); }

  // Runs what waits, oldest first, until nothing does (so also what is added meanwhile): each
  // action through runAction(Action&), each message through runMessage(const Message&). When
  // one throws, the rest waits for the next call. A call from inside a run returns at once.
  template <class RunAction, class RunMessage>
  void Run(RunAction&& runAction, RunMessage&& runMessage) {
    if (running_) return;
    running_ = true;
    struct Done {
      bool& running;
      ~Done() { running = false; }
    } done{running_};
    for (;;) {
      if (next_ >= current_.entries.size()) {
        recycle(current_);
        // Nothing came: no lock taken, so a producer never waits on a step that finds nothing.
        if (!waiting_.load(std::memory_order_acquire)) return;
        {
          std::lock_guard lock(mutex_);
          std::swap(pending_, current_);
          waiting_.store(false, std::memory_order_relaxed);
        }
        if (current_.entries.empty()) return;
      }
      const Entry& e = current_.entries[next_++];
      if (e.isAction)
        runAction(current_.actions[e.at]);
      else
        runMessage(Message{e.messageId, e.sessionId, e.returnId, {current_.bodies.data() + e.at, e.size}});
    }
  }

  // Waiting actions and messages, the rest of a batch being run included.
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return pending_.entries.size() + (current_.entries.size() - next_);
  }
  // Drops everything waiting, the rest of a batch being run included.
  void Clear() {
    {
      std::lock_guard lock(mutex_);
      recycle(pending_);
      waiting_.store(false, std::memory_order_relaxed);
    }
    // The running action lives in current_: it is dropped after the run, not here.
    next_ = current_.entries.size();
  }

 private:
  // Buffers above these sizes (a burst, a huge frame) are given back rather than kept.
  static constexpr std::size_t KEEP_BODY_BYTES = 4u << 20;
  static constexpr std::size_t KEEP_ENTRIES = 1u << 16;

  void recycle(Batch& batch) {
    batch.entries.clear();
    batch.bodies.clear();
    batch.actions.clear();
    if (batch.bodies.capacity() > KEEP_BODY_BYTES) batch.bodies = {};
    if (batch.entries.capacity() > KEEP_ENTRIES) batch.entries = {};
    if (batch.actions.capacity() > KEEP_ENTRIES) batch.actions = {};
    if (&batch == &current_) next_ = 0;
  }

  mutable std::mutex mutex_;  // guards pending_
  Batch pending_;
  std::atomic<bool> waiting_{false};  // pending_ may hold something; written under mutex_
  // Main thread only: the batch being run and the next entry of it.
  Batch current_;
  std::size_t next_ = 0;
  bool running_ = false;
};

}  // namespace shell
