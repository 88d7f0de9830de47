// Keys, mouse buttons and the pointer for scripts, as they stand in the current frame.

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/lua/Publish.h"

namespace engine {

void publishInput(lua::Publisher& lua) {
  lua.publishEnum<KeyCode>("KeyCode", KeyCodeValues,
                           "Keys and mouse buttons: printable keys are their ASCII codes (letters lower case).");
  lua.publish<Input>("Input", "Keys, mouse buttons and the pointer in the current frame.")
      .staticMethod("GetKey", [](KeyCode k) { return engine::input().getKey(k); }, "Whether the key is held in this frame.",
                    {"key"})
      .staticMethod("GetKeyDown", [](KeyCode k) { return engine::input().getKeyDown(k); },
                    "Whether the key went down in this frame.", {"key"})
      .staticMethod("GetKeyUp", [](KeyCode k) { return engine::input().getKeyUp(k); },
                    "Whether the key came up in this frame.", {"key"})
      .staticMethod("GetMouseButton", [](int b) { return engine::input().getMouseButton(b); },
                    "Whether mouse button 0 (left), 1 (right) or 2 (middle) is held.", {"button"})
      .staticMethod("GetMouseButtonDown", [](int b) { return engine::input().getMouseButtonDown(b); },
                    "Whether the mouse button went down in this frame.", {"button"})
      .staticMethod("GetMouseButtonUp", [](int b) { return engine::input().getMouseButtonUp(b); },
                    "Whether the mouse button came up in this frame.", {"button"})
      .staticProperty("anyKey", [] { return engine::input().anyKey(); }, "Whether some key or button is held.")
      .staticProperty("anyKeyDown", [] { return engine::input().anyKeyDown(); },
                      "Whether some key or button went down in this frame.")
      .staticProperty("mousePosition", [] { return engine::input().mousePosition(); },
                      "The pointer in screen pixels from the bottom left.");
}

}  // namespace engine
