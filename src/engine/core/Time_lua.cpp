// The engine's clocks for scripts, as they stand in the current frame.

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/lua/Publish.h"

namespace engine {

// Scripts read these on the class itself, as in Time.deltaTime, without an object. Each getter
// calls engine::time() when the script reads it; capturing a number here would freeze the clock at
// its value during publishing. Only timeScale gets a second callable, so it is the one clock a
// script can assign. Its setter turns a negative scale into 0: -2 is stored as 0, while 0.5 stays
// 0.5.
void publishTime(lua::Publisher& lua) {
  lua.publish<Time>("Time", "The clocks of the current frame.")
      .staticProperty("time", [] { return engine::time().time; }, "Game time in seconds (scaled).")
      .staticProperty("unscaledTime", [] { return engine::time().unscaledTime; }, "Game time ignoring the time scale.")
      .staticProperty("realtimeSinceStartup", [] { return engine::time().realtimeSinceStartup; },
                      "Wall time in seconds since the engine started.")
      .staticProperty("deltaTime", [] { return engine::time().deltaTime; }, "Scaled seconds of this frame.")
      .staticProperty("unscaledDeltaTime", [] { return engine::time().unscaledDeltaTime; },
                      "Seconds of this frame ignoring the time scale.")
      .staticProperty("fixedDeltaTime", [] { return engine::time().fixedDeltaTime; }, "The fixed-rate step in seconds.")
      .staticProperty("frameCount", [] { return engine::time().frameCount; }, "Frames run so far.")
      .staticProperty("timeScale", [] { return engine::time().timeScale; },
                      [](double scale) { engine::time().timeScale = scale < 0 ? 0 : scale; },
                      "How fast game time runs (1 normal, 0 paused; never below 0).");
}

}  // namespace engine
