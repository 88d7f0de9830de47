#pragma once
// The one way to run blocking work off the main thread: submit(work, onMain) runs `work` on
// a small pool of worker threads and hands its result to `onMain` on the main thread, at the
// start of a later frame, through the engine's post queue. Every job holds a background-work
// token until its result is queued for delivery, so the virtual clock waits for it.
//
// A job can be cancelled from either side: the work sees cancelled() and may stop early, and
// a cancelled job's onMain is never called. A job cancelled while still queued never runs its
// work at all (so a cancel that comes first also keeps its side effects from happening). Exceptions escaping the work are caught on the
// worker and logged at error level with the job's name; onMain is then not called.
//
// The synchronous twin (Mode::Inline) runs the work at once on the submitting thread and
// still delivers onMain through the post queue, so tests see the same order of events
// without threads.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/core/BackgroundWork.h"

namespace engine {

class Engine;

// Shared by a job's work, its handle and its delivery.
class JobState {
 public:
  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  // True once onMain ran, the job was dropped after a cancel, or its work failed.
  bool finished() const { return finished_.load(std::memory_order_acquire); }

 private:
  friend class JobService;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
};

// What the submitter keeps: cancel the job, ask whether it is over. Copyable; an empty
// handle does nothing.
class JobHandle {
 public:
  JobHandle() = default;
  explicit JobHandle(std::shared_ptr<JobState> state) : state_(std::move(state)) {}
  void cancel() const {
    if (state_) state_->cancel();
  }
  bool cancelled() const { return state_ && state_->cancelled(); }
  bool finished() const { return !state_ || state_->finished(); }
  explicit operator bool() const { return state_ != nullptr; }

 private:
  std::shared_ptr<JobState> state_;
};

class JobService {
 public:
  enum class Mode { Pool, Inline };

  // `workers` 0: the machine's cores, between 2 and 8. Threads start on the first submit.
  explicit JobService(Engine& engine, Mode mode = Mode::Pool, unsigned workers = 0);
  ~JobService();  // cancels queued work, waits for running work
  JobService(const JobService&) = delete;
  JobService& operator=(const JobService&) = delete;

  Mode mode() const { return mode_; }
  void setMode(Mode mode) { mode_ = mode; }
  unsigned workerCount() const { return workerCount_; }

  // `work` is called as work(const JobState&) or work(); its result (if any) is passed to
  // onMain(result) (or onMain()) on the main thread. `name` appears in failure lines.
  template <class Work, class OnMain>
  JobHandle submit(std::string name, Work work, OnMain onMain) {
    auto state = std::make_shared<JobState>();
    using R = std::decay_t<decltype(invokeWork(work, *state))>;
    if constexpr (std::is_void_v<R>) {
      enqueue(std::move(name), state,
              [this, state, work = std::move(work), onMain = std::move(onMain)](BackgroundWork::Token token) mutable {
                invokeWork(work, *state);
                deliver(state, std::move(token), [onMain = std::move(onMain)]() mutable { onMain(); });
              });
    } else {
      enqueue(std::move(name), state,
              [this, state, work = std::move(work), onMain = std::move(onMain)](BackgroundWork::Token token) mutable {
                auto result = std::make_shared<R>(invokeWork(work, *state));
                deliver(state, std::move(token),
                        [onMain = std::move(onMain), result]() mutable { onMain(std::move(*result)); });
              });
    }
    return JobHandle(state);
  }
  // Work whose result nobody waits for on the main thread.
  template <class Work>
  JobHandle submit(std::string name, Work work) {
    return submit(std::move(name), std::move(work), [](auto&&...) {});
  }

  // Jobs submitted and not yet finished (queued, running or awaiting delivery).
  int pending() const { return pending_.load(); }

 private:
  using Task = std::function<void(BackgroundWork::Token)>;
  struct Queued {
    std::string name;
    std::shared_ptr<JobState> state;
    Task task;
    BackgroundWork::Token token;
  };

  template <class Work>
  static decltype(auto) invokeWork(Work& work, const JobState& state) {
    if constexpr (std::is_invocable_v<Work&, const JobState&>)
      return work(state);
    else
      return work();
  }

  void enqueue(std::string name, std::shared_ptr<JobState> state, Task task);
  void deliver(const std::shared_ptr<JobState>& state, BackgroundWork::Token token, std::function<void()> onMain);
  void run(Queued job);
  void startWorkers();
  void workerLoop();

  Engine& engine_;
  Mode mode_;
  unsigned workerCount_;
  std::atomic<int> pending_{0};
  // Delivery posts check this flag, so a result arriving after the service is gone is dropped.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);

  std::mutex queueMutex_;  // guards queue_, stopping_ and workers_
  std::condition_variable queueReady_;
  std::deque<Queued> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace engine
