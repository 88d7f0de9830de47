#pragma once
// The owner of the game's one Lua VM: the engine's LuaVm service, with the shell's whole
// surface (publishAll) published into every new environment and the build settings' memory
// ceiling for scripts ("luaMemoryLimitMiB") applied to it. The host installs it at start;
// the boot scene takes a fresh environment from it when it is created, and the Lua host
// takes that same environment over. The host's BackToVersionCheck starts a new boot scene
// through the component type this owner registers, so the host needs no link to the boot room.

#include "engine/lua/LuaVm.h"

namespace engine {
class Engine;
}

namespace shell {

class GameLua : public engine::lua::LuaVm {
 public:
  // Installs the game's VM owner on `engine`, in place of any other, and returns it. Reach
  // it afterwards as engine::lua::LuaVm::current(). It also registers the component types
  // that scripts and templates create by name: "LuaInstance", "LuaScript" and "PatchScene"
  // (the host starts a fresh boot scene through it).
  static GameLua& install(engine::Engine& engine);

 protected:
  void prepare(engine::lua::LuaEnv& env) override;
};

}  // namespace shell
