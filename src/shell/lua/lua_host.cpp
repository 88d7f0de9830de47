// The Lua host room's surface: script loading, the host component, the per-object component.

#include "shell/lua/lua_host.h"

namespace shell {

void publishReadLuaHelper(engine::lua::Publisher& lua);  // ReadLuaHelper_lua.cpp
void publishLuaInstance(engine::lua::Publisher& lua);    // LuaInstance_lua.cpp
void publishLuaScript(engine::lua::Publisher& lua);      // LuaScript_lua.cpp

void publishLuaHost(engine::lua::Publisher& lua) {
  publishReadLuaHelper(lua);
  publishLuaInstance(lua);
  publishLuaScript(lua);
}

}  // namespace shell
