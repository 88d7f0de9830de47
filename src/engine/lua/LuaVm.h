#pragma once
// The owner of the game's one Lua VM, an engine service. It hands out the environment in
// use and makes a fresh one when asked (the boot scene asks when it is created, so a boot
// flow that starts again starts with a new environment). The game installs its own owner,
// which publishes the game's classes into every new environment; without one, environments
// come with the bridge's builtins only.
//
// Needs no Lua header.

#include <memory>

#include "engine/lua/LuaEnv.h"

namespace engine {
class Engine;
}

namespace engine::lua {

class LuaVm {
 public:
  virtual ~LuaVm() = default;

  // The owner installed on the current engine; a plain one is installed on first use when
  // the game installed none. Throws InvalidOperationError when no engine exists.
  static LuaVm& current();
  // Makes `vm` the owner on `engine`, in place of any earlier one.
  static void install(engine::Engine& engine, std::shared_ptr<LuaVm> vm);

  // How long a run of the game's scripts may go without returning before it is named in a
  // warning (LuaEnv::watchRuns).
  static constexpr double kLongRunWarningSeconds = 3;

  // A fresh, prepared environment, which becomes the one in use, with its watchdog started. The one it replaces is let
  // go at the next frame, so a script call that runs in it (one that starts the boot flow
  // again) can finish first.
  std::shared_ptr<LuaEnv> newEnvironment();
  // The environment in use, or null before the first newEnvironment().
  const std::shared_ptr<LuaEnv>& environment() const { return env_; }

 protected:
  // Prepares a new environment before anyone sees it: the game publishes its classes here.
  virtual void prepare(LuaEnv& env) {}

 private:
  std::shared_ptr<LuaEnv> env_;
};

}  // namespace engine::lua
