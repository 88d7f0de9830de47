// The engine log for scripts (print writes info lines too).

#include <string_view>

#include "engine/core/Log.h"
#include "engine/lua/Publish.h"

namespace engine {

void publishLog(lua::Publisher& lua) {
  lua.publish<Log>("Log", "The engine log: info, warning and error lines.")
      .staticMethod("Info", [](std::string_view m) { logInfo(m); }, "Writes an info line.", {"message"})
      .staticMethod("Warning", [](std::string_view m) { logWarning(m); }, "Writes a warning line.", {"message"})
      .staticMethod("Error", [](std::string_view m) { logError(m); }, "Writes an error line.", {"message"});
}

}  // namespace engine
