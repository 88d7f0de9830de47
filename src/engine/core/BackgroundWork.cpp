/*
 * Counts outstanding work in one process-wide counter that tokens raise and lower. The token that
 * brings it to zero wakes the threads in waitIdle.
 */
#include "engine/core/BackgroundWork.h"

#include <condition_variable>
#include <mutex>

namespace engine {

namespace {
struct Counter {
  std::mutex mutex;  // guards the wait on idle
  std::condition_variable idle;
  std::atomic<int> pending{0};
};
Counter& counter() {
  static Counter* c = new Counter;  // outlives every static that may hold a token
  return *c;
}
}  // namespace

BackgroundWork::Token& BackgroundWork::Token::operator=(Token&& other) noexcept {
  if (this != &other) {
    release();
    // The exchange empties the source, so one count never has two holders.
    held_.store(other.held_.exchange(false));
  }
  return *this;
}

void BackgroundWork::Token::release() {
  // Only the caller that flips the flag lowers the count, even when two threads release together.
  if (!held_.exchange(false)) return;
  auto& c = counter();
  if (c.pending.fetch_sub(1) == 1) {
    // Notifying under the mutex keeps a waiter from missing the wake-up between its check and its
    // sleep.
    std::lock_guard lock(c.mutex);
    c.idle.notify_all();
  }
}

BackgroundWork::Token BackgroundWork::begin() {
  counter().pending.fetch_add(1);
  Token token;
  token.held_.store(true);
  return token;
}

int BackgroundWork::pending() { return counter().pending.load(); }

bool BackgroundWork::waitIdle(std::chrono::milliseconds limit) {
  auto& c = counter();
  if (c.pending.load() == 0) return true;
  std::unique_lock lock(c.mutex);
  // The predicate is checked again after each wake-up and at the time limit.
  return c.idle.wait_for(lock, limit, [&] { return c.pending.load() == 0; });
}

}  // namespace engine
