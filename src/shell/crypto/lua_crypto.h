#pragma once
// The crypto room's registry (lua_crypto.cpp): publishes every class of the room. The game's publishAll
// calls it, tests of the room call it on its own. Needs no Lua header.

namespace engine::lua {
class Publisher;
}

namespace shell {

void publishCrypto(engine::lua::Publisher& lua);

}  // namespace shell
