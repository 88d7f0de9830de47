#pragma once
// The net room's registry (lua_net.cpp): publishes every class of the room. The game's publishAll
// calls it, tests of the room call it on its own. Needs no Lua header.

namespace engine::lua {
class Publisher;
}

namespace shell {

void publishNet(engine::lua::Publisher& lua);

}  // namespace shell
