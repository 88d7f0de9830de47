/*
 * Finds the VM owner through the engine's services and replaces its environment in one step, after
 * the new one is ready.
 */
#include "engine/lua/LuaVm.h"

#include "engine/core/Engine.h"

namespace engine::lua {

LuaVm& LuaVm::current() {
  auto& engine = engine::Engine::current();
  if (auto* vm = engine.service<LuaVm>()) return *vm;
  auto made = std::make_shared<LuaVm>();
  engine.setService<LuaVm>(made);
  return *made;
}

void LuaVm::install(engine::Engine& engine, std::shared_ptr<LuaVm> vm) { engine.setService<LuaVm>(std::move(vm)); }

std::shared_ptr<LuaEnv> LuaVm::newEnvironment() {
  auto fresh = std::make_shared<LuaEnv>();
  fresh->watchRuns(kLongRunWarningSeconds);
  prepare(*fresh);
  // Comes after prepare, so if that throws, env_ still holds the earlier environment.
  std::shared_ptr<LuaEnv> previous = std::exchange(env_, fresh);
  if (previous) {
    // Without an engine to post to, this function's reference is dropped on return.
    if (auto* engine = engine::Engine::tryCurrent())
      engine->post([previous = std::move(previous)]() mutable { previous.reset(); });
  }
  return fresh;
}

}  // namespace engine::lua
