/*
 * Counts timers up from frame deltas and runs their callbacks. registerTimer hands a new timer to
 * the current engine's TimerService, whose update ticks the list, then drops finished timers and
 * takes in those registered meanwhile. Callbacks may add or cancel timers mid-update, so updating_
 * keeps the list from changing under the loop.
 */
#include "engine/core/Timer.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Timer::Timer(Options options) : options_(std::move(options)) {
  if (options_.owner) {
    owner_ = Handle<Object>(options_.owner);
    // Tells a timer that never had an owner from one whose owner is gone, as owner_ is null in
    // both.
    hasOwner_ = true;
  }
  options_.owner = nullptr;  // only the handle is kept
}

std::shared_ptr<Timer> Timer::registerTimer(Options options) {
  auto timer = std::make_shared<Timer>(std::move(options));
  Engine::current().timers().add(timer);
  return timer;
}

std::shared_ptr<Timer> Timer::registerTimer(double duration, std::function<void()> onComplete,
                                            std::function<void(double)> onUpdate, bool isLooped, bool useRealTime,
                                            Object* owner) {
  return registerTimer(Options{duration, std::move(onComplete), std::move(onUpdate), isLooped, useRealTime, owner});
}

void Timer::tick(double gameDelta, double realDelta) {
  if (isDone() || paused_) return;
  elapsed_ += options_.useRealTime ? realDelta : gameDelta;
  if (options_.onUpdate) options_.onUpdate(std::min(elapsed_, options_.duration));
  // Frame deltas add up with rounding error; a hair short of the duration counts as reached.
  if (elapsed_ + 1e-9 < options_.duration || isDone()) return;
  if (options_.isLooped) {
    // The overshoot counts towards the next run: a duration of 1.0 passed at 1.25 leaves 0.25.
    // When the tolerance fired early the difference is negative, and max makes it 0.
    elapsed_ = std::max(0.0, elapsed_ - options_.duration);
    if (elapsed_ >= options_.duration) elapsed_ = 0;  // never fire more than once per frame
  } else {
    completed_ = true;
  }
  if (options_.onComplete) options_.onComplete();
}

void TimerService::add(std::shared_ptr<Timer> timer) {
  if (updating_)
    added_.push_back(std::move(timer));
  else
    timers_.push_back(std::move(timer));
}

void TimerService::update(double gameDelta, double realDelta) {
  updating_ = true;
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    auto timer = timers_[i];  // a callback may cancel every timer, so hold this one
    try {
      timer->tick(gameDelta, realDelta);
    } catch (const std::exception& e) {
      logException(e.what(), "in a timer callback");
    } catch (...) {
      logException("unknown error", "in a timer callback");
    }
  }
  updating_ = false;
  std::erase_if(timers_, [](const auto& t) { return t->isDone(); });
  for (auto& t : added_) timers_.push_back(std::move(t));
  added_.clear();
}

void TimerService::cancelAll() {
  for (auto& t : timers_) t->cancel();
  for (auto& t : added_) t->cancel();
  // update still indexes timers_ here; its erase removes the cancelled timers afterwards.
  if (!updating_) timers_.clear();
  added_.clear();
}

}  // namespace engine
