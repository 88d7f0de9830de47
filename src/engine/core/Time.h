#pragma once
// The engine's clocks as the components see them during a frame.

#include <cstdint>

namespace engine {

struct Time {
  double time = 0;                  // game time: scaled, advanced once per frame
  double unscaledTime = 0;          // like time, ignoring timeScale
  double realtimeSinceStartup = 0;  // wall time since the engine started (virtual clocks advance it per frame)
  double deltaTime = 0;             // scaled seconds of this frame (the fixed step inside a fixed-rate step)
  double unscaledDeltaTime = 0;
  double timeScale = 1;
  double fixedDeltaTime = 0.02;     // the fixed-rate step
  double fixedTime = 0;             // game time of the last fixed-rate step
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace engine
