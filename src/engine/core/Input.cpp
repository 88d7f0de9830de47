#include "engine/core/Input.h"

#include <memory>

#include "engine/core/Engine.h"

namespace engine {

Input& Input::current() {
  auto& engine = Engine::current();
  if (auto* existing = engine.service<Input>()) return *existing;
  auto made = std::make_shared<Input>(engine);
  engine.setService(made);
  return *made;
}

// The frame count goes up at the start of a frame, after posted tasks ran: a report made
// between frames (or from a posted task) counts from the frame that comes next.
std::int64_t Input::frame() const { return engine_.time().frameCount; }
std::int64_t Input::nextFrame() const { return engine_.time().frameCount + 1; }

void Input::pressKey(KeyCode key) {
  auto& k = keys_[static_cast<std::int32_t>(key)];
  if (k.downFrame > k.upFrame) return;  // held already
  k.downFrame = nextFrame();
}

void Input::releaseKey(KeyCode key) {
  auto it = keys_.find(static_cast<std::int32_t>(key));
  if (it == keys_.end() || it->second.upFrame >= it->second.downFrame) return;  // not held
  // A press and a release between the same two frames still show the press for one frame.
  it->second.upFrame = std::max(nextFrame(), it->second.downFrame + 1);
}

bool Input::getKey(KeyCode key) const {
  auto it = keys_.find(static_cast<std::int32_t>(key));
  if (it == keys_.end()) return false;
  const auto& k = it->second;
  const std::int64_t f = frame();
  return k.downFrame >= 0 && k.downFrame <= f && !(k.upFrame > k.downFrame && k.upFrame <= f);
}

bool Input::getKeyDown(KeyCode key) const {
  auto it = keys_.find(static_cast<std::int32_t>(key));
  return it != keys_.end() && it->second.downFrame == frame();
}

bool Input::getKeyUp(KeyCode key) const {
  auto it = keys_.find(static_cast<std::int32_t>(key));
  return it != keys_.end() && it->second.upFrame == frame() && it->second.upFrame > it->second.downFrame;
}

bool Input::anyKey() const {
  for (const auto& [code, k] : keys_)
    if (getKey(static_cast<KeyCode>(code))) return true;
  return false;
}

bool Input::anyKeyDown() const {
  for (const auto& [code, k] : keys_)
    if (k.downFrame == frame()) return true;
  return false;
}

}  // namespace engine
