// The asset bundle room's Lua surface, one binding file per class.

#include "shell/lua/Registries.h"

namespace shell {

void publishGameLoader(engine::lua::Publisher& lua);  // GameLoader_lua.cpp
void publishGameWindow(engine::lua::Publisher& lua);  // GameWindow_lua.cpp

void publishAssetBundles(engine::lua::Publisher& lua) {
  publishGameLoader(lua);
  publishGameWindow(lua);
}

}  // namespace shell
