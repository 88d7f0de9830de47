#include "engine/core/JobService.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

JobService::JobService(Engine& engine, Mode mode, unsigned workers) : engine_(engine), mode_(mode) {
  unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when unknown, which gives 2 workers; 16 cores give 8. An
  // explicit count is not clamped.
  workerCount_ = workers ? workers : std::clamp(cores, 2u, 8u);
}

JobService::~JobService() {
  alive_->store(false);
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
    for (auto& q : queue_) q.state->cancel();
    queue_.clear();
    // The threads are joined outside the lock, since a waking worker needs queueMutex_ to see
    // stopping_.
    workers.swap(workers_);
  }
  queueReady_.notify_all();
  for (auto& t : workers) t.join();
}

void JobService::enqueue(std::string name, std::shared_ptr<JobState> state, Task task) {
  pending_.fetch_add(1);
  Queued job{std::move(name), std::move(state), std::move(task), BackgroundWork::begin()};
  if (mode_ == Mode::Inline) {
    run(std::move(job));
    return;
  }
  {
    std::lock_guard lock(queueMutex_);
    // Starting under the lock keeps two submitters from both creating a pool.
    if (workers_.empty()) startWorkers();
    queue_.push_back(std::move(job));
  }
  queueReady_.notify_one();
}

void JobService::startWorkers() {
  for (unsigned i = 0; i < workerCount_; ++i) workers_.emplace_back([this] { workerLoop(); });
}

void JobService::workerLoop() {
  for (;;) {
    Queued job;
    {
      std::unique_lock lock(queueMutex_);
      queueReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, nothing left
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    run(std::move(job));
  }
}

void JobService::run(Queued job) {
  auto finish = [this, &job] {
    job.state->finished_.store(true, std::memory_order_release);
    pending_.fetch_sub(1);
  };
  if (job.state->cancelled()) {  // cancelled while queued: the work never starts
    finish();
    return;
  }
  try {
    job.task(std::move(job.token));
  } catch (const std::exception& e) {
    logError("job \"" + job.name + "\" failed: " + e.what());
    finish();
  } catch (...) {
    logError("job \"" + job.name + "\" failed: unknown error");
    finish();
  }
}

void JobService::deliver(const std::shared_ptr<JobState>& state, BackgroundWork::Token token,
                         std::function<void()> onMain) {
  engine_.post([this, alive = alive_, state, onMain = std::move(onMain)]() mutable {
    // The lambda shares ownership of the flag, so this test works after the service is gone; it
    // must precede any use of `this`.
    if (!alive->load()) return;
    state->finished_.store(true, std::memory_order_release);
    pending_.fetch_sub(1);
    // Checked again here because a cancel can arrive after the work has finished but before its
    // delivery.
    if (state->cancelled()) return;
    onMain();
  });
  // Released once the result is queued: a frame runs its posted tasks before its clocks
  // advance, so the virtual clock still never passes an undelivered result, and it does not
  // wait out its limit for a delivery that only the next frame can make.
  token.release();
}

}  // namespace engine
