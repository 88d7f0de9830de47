#pragma once
// The audio system's start-up. Headless there is no device; initialising records that it
// happened and logs one line, once per engine.

namespace engine {

class SoundManager {
 public:
  // True when this call initialised it; later calls do nothing and return false.
  static bool initialize();
  static bool isInitialized();
};

}  // namespace engine
