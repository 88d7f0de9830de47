#pragma once
// Resumable routines run by components: a C++ coroutine that waits for the next frame,
// for some seconds or until a condition holds.
//
//   engine::Routine Blink(Light* light) {
//     for (;;) { light->toggle(); co_await engine::waitSeconds(0.5); }
//   }
//   component->startRoutine(Blink(light));
//
// A routine runs at once up to its first wait, then is resumed by the frame loop after the
// per-frame calls. It ends with its component (destroyed or deactivated) or when stopped.

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct RoutineWait {
  enum class Kind { NextFrame, GameSeconds, RealSeconds, Until };
  Kind kind = Kind::NextFrame;
  double seconds = 0;        // as asked; turned into a deadline when the wait begins
  double deadline = 0;
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    bool waitArmed = false;  // the scheduler still has to turn seconds into a deadline
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return bool(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  promise_type& promise() { return handle_.promise(); }
  void resume() { handle_.resume(); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

// What a routine can wait for.
struct RoutineAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    h.promise().wait = std::move(wait);
    h.promise().waitArmed = true;
  }
  void await_resume() const noexcept {}
};

inline RoutineAwaiter nextFrame() { return {RoutineWait{RoutineWait::Kind::NextFrame, 0, 0, {}}}; }
inline RoutineAwaiter waitSeconds(double s) { return {RoutineWait{RoutineWait::Kind::GameSeconds, s, 0, {}}}; }
inline RoutineAwaiter waitRealSeconds(double s) { return {RoutineWait{RoutineWait::Kind::RealSeconds, s, 0, {}}}; }
inline RoutineAwaiter waitUntil(std::function<bool()> c) {
  return {RoutineWait{RoutineWait::Kind::Until, 0, 0, std::move(c)}};
}

}  // namespace engine
