#pragma once
// The timer utility: a timer calls back after a duration (once or looped), optionally on
// every update with the elapsed seconds, on game or real time. A timer bound to an owner
// ends silently when the owner is destroyed.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

struct Time;

class Timer {
 public:
  struct Options {
    double duration = 0;
    std::function<void()> onComplete;
    std::function<void(double elapsed)> onUpdate;
    bool isLooped = false;
    bool useRealTime = false;
    Object* owner = nullptr;  // the timer ends when this object is destroyed
  };

  // Registers a timer with the current engine; it starts counting from now.
  static std::shared_ptr<Timer> registerTimer(Options options);
  static std::shared_ptr<Timer> registerTimer(double duration, std::function<void()> onComplete,
                                              std::function<void(double)> onUpdate = {}, bool isLooped = false,
                                              bool useRealTime = false, Object* owner = nullptr);

  void cancel() { cancelled_ = true; }
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }

  double duration() const { return options_.duration; }
  bool isLooped() const { return options_.isLooped; }
  bool usesRealTime() const { return options_.useRealTime; }
  bool isCompleted() const { return completed_; }
  bool isCancelled() const { return cancelled_; }
  bool isPaused() const { return paused_; }
  bool isOwnerDestroyed() const { return hasOwner_ && owner_ == nullptr; }
  bool isDone() const { return completed_ || cancelled_ || isOwnerDestroyed(); }
  double elapsed() const { return elapsed_; }
  double remaining() const { return options_.duration - elapsed_; }

  explicit Timer(Options options);

 private:
  friend class TimerService;
  void tick(double gameDelta, double realDelta);

  Options options_;
  Handle<Object> owner_;
  bool hasOwner_ = false;
  double elapsed_ = 0;
  bool completed_ = false;
  bool cancelled_ = false;
  bool paused_ = false;
};

// All timers of one engine, advanced once per frame after the per-frame calls.
class TimerService {
 public:
  void add(std::shared_ptr<Timer> timer);
  void update(double gameDelta, double realDelta);
  void cancelAll();
  std::size_t count() const { return timers_.size() + added_.size(); }

 private:
  std::vector<std::shared_ptr<Timer>> timers_;
  std::vector<std::shared_ptr<Timer>> added_;  // registered during update, run from the next frame
  bool updating_ = false;
};

}  // namespace engine
