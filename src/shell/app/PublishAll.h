#pragma once
// The game's Lua surface, in few files: publishAll (PublishAll.cpp) calls one registry per
// room, each declared in the room's lua_<room>.h and defined in lua_<room>.cpp beside the
// room's classes, and each registry calls the binding of every published class, in Foo_lua.cpp
// beside Foo.cpp. Needs no Lua header.

namespace engine::lua {
class LuaEnv;
}

namespace shell {

// Publishes every class, enumeration and interface of the shell into `env`, then links the
// bases. Errors of publishing (a name taken twice, a base never published) throw.
void publishAll(engine::lua::LuaEnv& env);

}  // namespace shell
