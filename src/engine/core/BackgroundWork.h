#pragma once
// Work on other threads (web requests, archive extraction) that the virtual clock waits
// for: without it, frames of game time run far ahead of the outside work that the same
// stretch of real time would have let finish, and unattended runs stop depending on luck.

#include <atomic>
#include <chrono>

namespace engine {

class BackgroundWork {
 public:
  // Counts as pending from begin() until release() or destruction; release is idempotent
  // and may happen on any thread.
  class Token {
   public:
    Token() = default;
    Token(Token&& other) noexcept : held_(other.held_.exchange(false)) {}
    Token& operator=(Token&& other) noexcept;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    ~Token() { release(); }
    void release();
    bool held() const { return held_.load(); }

   private:
    friend class BackgroundWork;
    std::atomic<bool> held_{false};
  };

  static Token begin();
  static int pending();
  // Waits until nothing is pending or `limit` has passed; true when nothing is pending.
  static bool waitIdle(std::chrono::milliseconds limit);
};

}  // namespace engine
