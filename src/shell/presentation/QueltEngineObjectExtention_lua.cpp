// The null test of engine objects for scripts.

#include "engine/lua/Publish.h"
#include "shell/presentation/QueltEngineObjectExtention.h"

namespace shell {

void publishQueltEngineObjectExtention(engine::lua::Publisher& lua) {
  lua.publish<QueltEngineObjectExtention>("QueltEngineObjectExtention", "The engine's null test.")
      .staticMethod("IsNull", [](engine::Handle<engine::Object> o) { return QueltEngineObjectExtention::IsNull(o); },
                    "True for nil and for an engine object that has been destroyed.", {"object"});
  // As an extension of engine objects: obj:IsNull().
  lua.extend<engine::Object>().method(
      "IsNull", [](engine::Handle<engine::Object> o) { return QueltEngineObjectExtention::IsNull(o); },
      "True once the object has been destroyed (never raises).");
}

}  // namespace shell
