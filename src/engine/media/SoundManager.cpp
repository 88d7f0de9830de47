#include "engine/media/SoundManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Kept by the engine, so each engine initialises it once. Main thread only.
struct SoundManagerState {
  bool initialized = false;
};
}  // namespace

bool SoundManager::initialize() {
  auto& state = Engine::current().ensureService<SoundManagerState>();
  if (state.initialized) return false;
  state.initialized = true;
  logInfo("sound manager initialised (no audio device)");
  return true;
}

bool SoundManager::isInitialized() {
  auto* engine = Engine::tryCurrent();
  auto* state = engine ? engine->service<SoundManagerState>() : nullptr;
  return state && state->initialized;
}

}  // namespace engine
