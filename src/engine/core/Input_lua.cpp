// Keys, mouse buttons and the pointer for scripts, as they stand in the current frame.

#include "engine/core/Input.h"
#include "engine/lua/Publish.h"

namespace engine {

void publishInput(lua::Publisher& lua) {
  lua.publishEnum<KeyCode>("KeyCode", KeyCodeValues,
                           "Keys and mouse buttons: printable keys are their ASCII codes (letters lower case).");
  lua.publish<Input>("Input", "Keys, mouse buttons and the pointer in the current frame.")
      .staticMethod("GetKey", [](KeyCode k) { return Input::current().getKey(k); }, "Whether the key is held in this frame.")
      .staticMethod("GetKeyDown", [](KeyCode k) { return Input::current().getKeyDown(k); },
                    "Whether the key went down in this frame.")
      .staticMethod("GetKeyUp", [](KeyCode k) { return Input::current().getKeyUp(k); },
                    "Whether the key came up in this frame.")
      .staticMethod("GetMouseButton", [](int b) { return Input::current().getMouseButton(b); },
                    "Whether mouse button 0 (left), 1 (right) or 2 (middle) is held.")
      .staticMethod("GetMouseButtonDown", [](int b) { return Input::current().getMouseButtonDown(b); },
                    "Whether the mouse button went down in this frame.")
      .staticMethod("GetMouseButtonUp", [](int b) { return Input::current().getMouseButtonUp(b); },
                    "Whether the mouse button came up in this frame.")
      .staticProperty("anyKey", [] { return Input::current().anyKey(); }, "Whether some key or button is held.")
      .staticProperty("anyKeyDown", [] { return Input::current().anyKeyDown(); },
                      "Whether some key or button went down in this frame.")
      .staticProperty("mousePosition", [] { return Input::current().mousePosition(); },
                      "The pointer in screen pixels from the bottom left.");
}

}  // namespace engine
