#pragma once
// Actions waiting for the main thread: any thread enqueues, the main thread takes them in
// order. One mutex guards the queue; an action runs outside it, so it may enqueue more.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace shell {

class MainThreadQueue {
 public:
  using Action = std::function<void()>;

  void Enqueue(Action action) {
    std::lock_guard lock(mutex_);
    actions_.push_back(std::move(action));
  }
  // The oldest action, or false when the queue is empty.
  bool TryDequeue(Action& out) {
    std::lock_guard lock(mutex_);
    if (actions_.empty()) return false;
    out = std::move(actions_.front());
    actions_.pop_front();
    return true;
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return actions_.size();
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    actions_.clear();
  }

 private:
  mutable std::mutex mutex_;  // guards actions_
  std::deque<Action> actions_;
};

}  // namespace shell
