#pragma once
// The standard library as scripts get it (docs/lua-host.md lists it): the pure libraries,
// the base library with loading confined to source text and to the engine's file roots, an
// io of confined open and lines, the os clock and calendar, debug.traceback, and require
// through the environment's script loaders only. Scripts come from a server, so nothing
// here runs a command, loads native code or reaches a file outside the data directory and
// the package. Used by LuaEnv only.

struct lua_State;

namespace engine::lua::detail {

// Opens the libraries into a fresh state, as its globals and package.loaded.
void openSandbox(lua_State* L);

}  // namespace engine::lua::detail
