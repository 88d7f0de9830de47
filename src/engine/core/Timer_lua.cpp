// The timer utility for scripts.

#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Timer.h"
#include "engine/lua/Publish.h"

namespace engine {

// Scripts get the timer's own methods and getters bound directly. The state properties have no
// setter, so a script changes a running timer only through Cancel, Pause and Resume. isDone can be
// true while isCompleted and isCancelled are both false, namely when the owner was destroyed.
// remaining is duration minus elapsed: 5 seconds with 2 counted leaves 3.
void publishTimer(lua::Publisher& lua) {
  lua.publish<Timer>("Timer", "A call after a duration, once or looped, on game or wall time; ends with its owner.")
      .staticMethod("Register",
                    [](double duration, std::function<void()> onComplete, std::function<void(double)> onUpdate,
                       bool isLooped, bool useRealTime, Object* owner) {
                      // registerTimer is overloaded, so the lambda picks the form with separate
                      // arguments. The timer joins the current engine and counts from this call;
                      // there is no separate start.
                      return Timer::registerTimer(duration, std::move(onComplete), std::move(onUpdate), isLooped,
                                                  useRealTime, owner);
                    },
                    "Register(duration, onComplete, onUpdate, isLooped, useRealTime, owner): a running timer; the later arguments may be left out.",
                    {"duration", "onComplete", "onUpdate?", "isLooped?", "useRealTime?", "owner?"})
      .method("Cancel", &Timer::cancel, "Stops it for good.")
      .method("Pause", &Timer::pause, "Stops counting.")
      .method("Resume", &Timer::resume, "Counts again.")
      .property("duration", &Timer::duration, "Seconds to run.")
      .property("isLooped", &Timer::isLooped, "Whether it starts over after each completion.")
      .property("isCompleted", &Timer::isCompleted, "Whether it ran out (a looped one never does).")
      .property("isCancelled", &Timer::isCancelled, "Whether it was cancelled.")
      .property("isPaused", &Timer::isPaused, "Whether it is paused.")
      .property("isDone", &Timer::isDone, "Completed, cancelled, or its owner destroyed.")
      .property("elapsed", &Timer::elapsed, "Seconds counted in the current run.")
      .property("remaining", &Timer::remaining, "Seconds left in the current run.");
}

}  // namespace engine
