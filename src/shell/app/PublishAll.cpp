// The central list of the game's Lua surface: one registry per room.

#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "shell/app/Registries.h"

namespace shell {

void publishAll(engine::lua::LuaEnv& env) {
  engine::lua::Publisher lua(env);
  engine::lua::publishEngine(lua);
  publishBoot(lua);
  publishCrypto(lua);
  publishDownload(lua);
  publishSdk(lua);
  publishPresentation(lua);
  publishNet(lua);
  publishAssetBundles(lua);
  publishLuaHost(lua);
  lua.finish();
}

}  // namespace shell
