// The motion room's Lua surface: the tween object and the UI elements' tweens.

#include "engine/lua/Registries.h"

namespace engine::motion {

void publishTween(engine::lua::Publisher& lua);     // Tween_lua.cpp
void publishUiTweens(engine::lua::Publisher& lua);  // UiTweens_lua.cpp

}  // namespace engine::motion

namespace engine::lua {

void publishEngineMotion(Publisher& lua) {
  engine::motion::publishTween(lua);
  engine::motion::publishUiTweens(lua);
}

}  // namespace engine::lua
