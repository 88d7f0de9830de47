// The records room's Lua surface: the version, hotfix and manifest records, one binding file each.

#include "shell/records/lua_records.h"

namespace shell {

void publishSDKSystem(engine::lua::Publisher& lua);         // VersionConfig_lua.cpp
void publishGameHotfixConfig(engine::lua::Publisher& lua);  // GameHotfixConfig_lua.cpp
void publishManifestConfig(engine::lua::Publisher& lua);    // ManifestConfig_lua.cpp

void publishRecords(engine::lua::Publisher& lua) {
  publishSDKSystem(lua);
  publishGameHotfixConfig(lua);
  publishManifestConfig(lua);
}

}  // namespace shell
