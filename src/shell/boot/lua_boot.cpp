// The boot room's Lua surface, one binding file per class.

#include "shell/app/Registries.h"

namespace shell {

void publishSDKSystem(engine::lua::Publisher& lua);         // VersionConfig_lua.cpp
void publishGameHotfixConfig(engine::lua::Publisher& lua);  // GameHotfixConfig_lua.cpp
void publishManifestConfig(engine::lua::Publisher& lua);    // ManifestConfig_lua.cpp
void publishPatchScene(engine::lua::Publisher& lua);        // PatchScene_lua.cpp

void publishBoot(engine::lua::Publisher& lua) {
  publishSDKSystem(lua);
  publishGameHotfixConfig(lua);
  publishManifestConfig(lua);
  publishPatchScene(lua);
}

}  // namespace shell
