// The boot room's Lua surface: the boot scene. Its records publish from the records room.

#include "shell/boot/lua_boot.h"

namespace shell {

void publishPatchScene(engine::lua::Publisher& lua);  // PatchScene_lua.cpp

void publishBoot(engine::lua::Publisher& lua) { publishPatchScene(lua); }

}  // namespace shell
