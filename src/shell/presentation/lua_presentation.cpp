// The presentation room's Lua surface, one binding file per class.

#include "shell/lua/Registries.h"

namespace shell {

void publishMotionKinds(engine::lua::Publisher& lua);    // MotionKinds_lua.cpp
void publishTweenProxy(engine::lua::Publisher& lua);     // TweenProxy_lua.cpp
void publishSceneSwitcher(engine::lua::Publisher& lua);  // SceneSwitcher_lua.cpp
void publishGameCamera(engine::lua::Publisher& lua);                  // GameCamera_lua.cpp
void publishVideoLoader(engine::lua::Publisher& lua);                 // VideoLoader_lua.cpp
void publishQueltEngineObjectExtention(engine::lua::Publisher& lua);  // QueltEngineObjectExtention_lua.cpp
void publishCoroutineRunner(engine::lua::Publisher& lua);             // CoroutineRunner_lua.cpp
void publishBatteMap(engine::lua::Publisher& lua);                    // BatteMap_lua.cpp

void publishPresentation(engine::lua::Publisher& lua) {
  publishMotionKinds(lua);
  publishTweenProxy(lua);
  publishSceneSwitcher(lua);
  publishGameCamera(lua);
  publishVideoLoader(lua);
  publishQueltEngineObjectExtention(lua);
  publishCoroutineRunner(lua);
  publishBatteMap(lua);
}

}  // namespace shell
