// The sdk room's Lua surface: the crash-report agent (the other SDKs reach scripts through
// the shell's bridges).

#include "engine/lua/Registries.h"

namespace engine {

void publishCrashReporter(lua::Publisher& lua);  // CrashReporter_lua.cpp

}  // namespace engine

namespace engine::lua {

void publishEngineSdk(Publisher& lua) { publishCrashReporter(lua); }

}  // namespace engine::lua
