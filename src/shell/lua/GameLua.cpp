/*
 * Gives the engine a shared GameLua and publishes the shell's types into each environment passed
 * to prepare.
 */
#include "shell/lua/GameLua.h"

#include "shell/lua/Registries.h"

namespace shell {

GameLua& GameLua::install(engine::Engine& engine) {
  auto vm = std::make_shared<GameLua>();
  engine::lua::LuaVm::install(engine, vm);
  return *vm;
}

void GameLua::prepare(engine::lua::LuaEnv& env) { publishAll(env); }

}  // namespace shell
