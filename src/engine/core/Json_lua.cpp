// JSON text to Lua values and back, for scripts (engine/lua/LuaJson.h has the rules).

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/core/Json.h"
#include "engine/lua/LuaJson.h"
#include "engine/lua/Publish.h"

namespace engine {

namespace {
// Json has static members only; the document type itself is never handed to scripts.
struct JsonFunctions {};
}  // namespace

void publishJson(lua::Publisher& lua) {
  lua::LuaEnv& env = lua.env();
  lua.publish<JsonFunctions>("Json", "JSON text to Lua values and back; null is Json.null.")
      .staticMethod("Decode", [&env](std::string_view text) {
                      auto doc = parseJson(text, "the text");
                      if (!doc) throw ArgumentError("Json.Decode: " + doc.error());
                      return lua::jsonToLua(env, *doc);
                    },
                    "The value of a JSON text (objects and arrays as tables); an error names the byte where it breaks.",
                    {"text"})
      .staticMethod("Encode", [](const lua::LuaRef& value, std::optional<bool> pretty) {
                      return lua::luaToJson(value).dump(pretty.value_or(false) ? 2 : -1);
                    },
                    "The JSON text of a value (compact, or indented by 2 with pretty true); an error names what cannot be written.",
                    {"value", "pretty?"})
      .staticProperty("null", [&env] { return lua::jsonNull(env); }, "The value JSON null reads as, and writes as null.");
}

}  // namespace engine
