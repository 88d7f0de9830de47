#pragma once
// A timer of the timer utility owned by a component: it ends when the component is destroyed.

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Timer.h"

namespace shell {

class TimerExtensions {
 public:
  static std::shared_ptr<engine::Timer> AttachTimer(engine::Component* behaviour, double duration,
                                                    std::function<void()> onComplete,
                                                    std::function<void(double)> onUpdate = {}, bool isLooped = false,
                                                    bool useRealTime = false) {
    return engine::Timer::registerTimer(duration, std::move(onComplete), std::move(onUpdate), isLooped, useRealTime,
                                        behaviour);
  }
};

}  // namespace shell
