#include "engine/core/Input.h"

namespace engine {

void Input::setKey(KeyCode key, bool down) {
  auto& k = keys_[static_cast<std::size_t>(key)];
  if (down && !k.reported) k.pressed = true;
  if (!down && k.reported) k.released = true;
  k.reported = down;
}

void Input::beginFrame() {
  for (auto& k : keys_) {
    k.held = k.reported;
    k.down = k.pressed;
    k.up = k.released;
    k.pressed = k.released = false;
  }
}

}  // namespace engine
