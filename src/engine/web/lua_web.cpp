// The web room's Lua surface: web requests and their file download handler.

#include "engine/lua/Registries.h"

namespace engine {

void publishWebRequests(lua::Publisher& lua);  // WebRequest_lua.cpp

}  // namespace engine

namespace engine::lua {

void publishEngineWeb(Publisher& lua) { publishWebRequests(lua); }

}  // namespace engine::lua
