// The storage room's Lua surface: the settings store, files, folders and paths.

#include "engine/lua/Registries.h"

namespace engine {

void publishSettingsStore(lua::Publisher& lua);  // SettingsStore_lua.cpp
void publishFiles(lua::Publisher& lua);          // Files_lua.cpp

}  // namespace engine

namespace engine::lua {

void publishEngineStorage(Publisher& lua) {
  publishSettingsStore(lua);
  publishFiles(lua);
}

}  // namespace engine::lua
