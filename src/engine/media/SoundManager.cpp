#include "engine/media/SoundManager.h"

#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::uint64_t initializedFor = 0;  // serial of the engine it was initialised for; main thread only
}

bool SoundManager::initialize() {
  auto* engine = Engine::tryCurrent();
  std::uint64_t serial = engine ? engine->serial() : ~std::uint64_t{0};
  if (initializedFor == serial) return false;
  initializedFor = serial;
  logInfo("sound manager initialised (no audio device)");
  return true;
}

bool SoundManager::isInitialized() {
  auto* engine = Engine::tryCurrent();
  return initializedFor == (engine ? engine->serial() : ~std::uint64_t{0});
}

}  // namespace engine
