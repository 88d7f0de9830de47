/*
 * Sets up the game's Lua VM as the engine's service, registers the component types by name, and
 * fills each environment handed to prepare with a memory ceiling first and the Lua surface second.
 */
#include "shell/app/GameLua.h"

#include "engine/core/Engine.h"
#include "shell/app/PublishAll.h"
#include "shell/boot/PatchScene.h"
#include "shell/core/BuildSettings.h"
#include "shell/lua/LuaInstance.h"
#include "shell/lua/LuaScript.h"

namespace shell {

GameLua& GameLua::install(engine::Engine& engine) {
  auto vm = std::make_shared<GameLua>();
  engine::lua::LuaVm::install(engine, vm);
  auto& types = engine.componentTypes();
  types.add<LuaInstance>(LuaInstance::TypeName);
  types.add<LuaScript>(LuaScript::TypeName);
  types.add<PatchScene>(PatchScene::TypeName);
  return *vm;
}

void GameLua::prepare(engine::lua::LuaEnv& env) {
  // The shift turns MiB into bytes, so 64 becomes 67108864; without loaded build settings no limit
  // is set here.
  if (BuildSettings::IsLoaded()) env.setMemoryLimit(BuildSettings::Current()->luaMemoryLimitMiB << 20);
  publishAll(env);
}

}  // namespace shell
