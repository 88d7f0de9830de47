// ReadLuaHelper for scripts: reading a script's source, the package's address prefix.

#include "engine/lua/Publish.h"
#include "shell/lua/ReadLuaHelper.h"

namespace shell {

void publishReadLuaHelper(engine::lua::Publisher& lua) {
  lua.publish<ReadLuaHelper>("ReadLuaHelper", "Finds, reads and deciphers the game's script files.")
      .staticMethod("GetStrFromFile", &ReadLuaHelper::GetStrFromFile,
                    "The Lua source of a module (dotted name), or nil when it has no file.", {"fileName"})
      .staticMethod("getStreamingPath", &ReadLuaHelper::getStreamingPath,
                    "The address prefix of files inside the package: \"<data path>!/assets/\".");
}

}  // namespace shell
