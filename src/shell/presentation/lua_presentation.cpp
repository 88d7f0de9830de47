// The presentation room's Lua surface, one binding file per class. The engine's kinds these
// classes take (vectors, colours, scene objects, cameras, materials) are the engine surface's,
// published first.

#include "shell/presentation/lua_presentation.h"

namespace shell {

void publishTweenProxy(engine::lua::Publisher& lua);     // TweenProxy_lua.cpp
void publishSceneSwitcher(engine::lua::Publisher& lua);  // SceneSwitcher_lua.cpp
void publishGameCamera(engine::lua::Publisher& lua);                  // GameCamera_lua.cpp
void publishVideoLoader(engine::lua::Publisher& lua);                 // VideoLoader_lua.cpp
void publishQueltEngineObjectExtention(engine::lua::Publisher& lua);  // QueltEngineObjectExtention_lua.cpp
void publishCoroutineRunner(engine::lua::Publisher& lua);             // CoroutineRunner_lua.cpp
void publishBatteMap(engine::lua::Publisher& lua);                    // BatteMap_lua.cpp

void publishPresentation(engine::lua::Publisher& lua) {
  publishTweenProxy(lua);
  publishSceneSwitcher(lua);
  publishGameCamera(lua);
  publishVideoLoader(lua);
  publishQueltEngineObjectExtention(lua);
  publishCoroutineRunner(lua);
  publishBatteMap(lua);
}

}  // namespace shell
