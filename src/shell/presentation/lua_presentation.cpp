// The presentation room's Lua surface, one binding file per class.

#include "shell/lua/Registries.h"

namespace shell {

void publishMotionKinds(engine::lua::Publisher& lua);    // MotionKinds_lua.cpp
void publishTween(engine::lua::Publisher& lua);          // Tween_lua.cpp
void publishTweenProxy(engine::lua::Publisher& lua);     // TweenProxy_lua.cpp
void publishSceneSwitcher(engine::lua::Publisher& lua);  // SceneSwitcher_lua.cpp

void publishPresentation(engine::lua::Publisher& lua) {
  publishMotionKinds(lua);
  publishTween(lua);
  publishTweenProxy(lua);
  publishSceneSwitcher(lua);
}

}  // namespace shell
