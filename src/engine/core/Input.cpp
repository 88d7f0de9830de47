#include "engine/core/Input.h"

namespace engine {

void Input::setKey(KeyCode key, bool down) {
  const auto i = static_cast<std::size_t>(key);
  if (i >= keys_.size()) return;  // not a key (Count, or a number from outside)
  auto& k = keys_[i];
  if (down && !k.reported) k.pressed = true;
  if (!down && k.reported) k.released = true;
  k.reported = down;
  reported_ = true;
}

void Input::beginFrame() {
  // Most frames have nothing reported and no edge of the last frame to clear: the state stands.
  if (!reported_ && !edges_) return;
  bool edges = false;
  for (auto& k : keys_) {
    k.held = k.reported;
    k.down = k.pressed;
    k.up = k.released;
    k.pressed = k.released = false;
    edges |= k.down || k.up;
  }
  reported_ = false;
  edges_ = edges;
}

bool Input::anyKey() const {
  for (const auto& k : keys_)
    if (k.held) return true;
  return false;
}

bool Input::anyKeyDown() const {
  for (const auto& k : keys_)
    if (k.down) return true;
  return false;
}

}  // namespace engine
