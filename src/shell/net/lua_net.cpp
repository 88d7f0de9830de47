// The net room's Lua surface: the game client (the socket worker is not published).

#include "shell/net/lua_net.h"

namespace shell {

void publishGameClient(engine::lua::Publisher& lua);  // GameClient_lua.cpp

void publishNet(engine::lua::Publisher& lua) { publishGameClient(lua); }

}  // namespace shell
