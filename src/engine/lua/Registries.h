#pragma once
// The engine's Lua surface, one registry per engine room (lua_<room>.cpp beside the room's
// classes, each calling the Foo_lua.cpp binding of every class it publishes). The game's
// publishAll calls publishEngine first, so the shell's classes can take these as bases and
// parameters. Needs no Lua header; the registries link through engine_lua_surface.

namespace engine::lua {

class Publisher;

void publishEngineCore(Publisher& lua);     // engine/core/lua_core.cpp
void publishEngineStorage(Publisher& lua);  // engine/storage/lua_storage.cpp
void publishEngineWeb(Publisher& lua);      // engine/web/lua_web.cpp
void publishEngineAssets(Publisher& lua);   // engine/assets/lua_assets.cpp
void publishEngineUi(Publisher& lua);       // engine/ui/lua_ui.cpp
void publishEngineMedia(Publisher& lua);    // engine/media/lua_media.cpp
void publishEngineMotion(Publisher& lua);   // engine/motion/lua_motion.cpp
void publishEngineSdk(Publisher& lua);      // engine/sdk/lua_sdk.cpp

// Every engine room, in the order of their layers.
inline void publishEngine(Publisher& lua) {
  publishEngineCore(lua);
  publishEngineStorage(lua);
  publishEngineWeb(lua);
  publishEngineAssets(lua);
  publishEngineUi(lua);
  publishEngineMedia(lua);
  publishEngineMotion(lua);
  publishEngineSdk(lua);
}

}  // namespace engine::lua
