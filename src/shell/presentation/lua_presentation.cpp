// The presentation room's Lua surface, one binding file per class.

#include "shell/lua/Registries.h"

namespace shell {

void publishGameCamera(engine::lua::Publisher& lua);                  // GameCamera_lua.cpp
void publishVideoLoader(engine::lua::Publisher& lua);                 // VideoLoader_lua.cpp
void publishQueltEngineObjectExtention(engine::lua::Publisher& lua);  // QueltEngineObjectExtention_lua.cpp
void publishCoroutineRunner(engine::lua::Publisher& lua);             // CoroutineRunner_lua.cpp
void publishBatteMap(engine::lua::Publisher& lua);                    // BatteMap_lua.cpp

void publishPresentation(engine::lua::Publisher& lua) {
  publishGameCamera(lua);
  publishVideoLoader(lua);
  publishQueltEngineObjectExtention(lua);
  publishCoroutineRunner(lua);
  publishBatteMap(lua);
}

}  // namespace shell
