#pragma once
// The records room's registry (lua_records.cpp): publishes every class of the room. The game's publishAll
// calls it, tests of the room call it on its own. Needs no Lua header.

namespace engine::lua {
class Publisher;
}

namespace shell {

void publishRecords(engine::lua::Publisher& lua);

}  // namespace shell
