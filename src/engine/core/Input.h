#pragma once
// The keyboard, the mouse buttons and the pointer as components see them during a frame:
// whether a key is held, and whether it went down or up since the previous frame. The host
// reports key changes between frames (setKey); the engine takes them in at the start of each
// frame, so every component of one frame sees the same state. On phones the back key is
// Escape. Mouse buttons are the keys Mouse0 (left), Mouse1 (right) and Mouse2 (middle).

#include <array>
#include <cstddef>

#include "engine/core/KeyCode.h"
#include "engine/core/Math.h"

namespace engine {

class Input {
 public:
  // The key went down (true) or up (false). Main thread, between frames.
  void setKey(KeyCode key, bool down);
  // The pointer in screen pixels from the bottom left.
  void setMousePosition(Vec2 position) { mousePosition_ = position; }

  // Held in this frame.
  bool getKey(KeyCode key) const { return at(key).held; }
  // Went down since the previous frame.
  bool getKeyDown(KeyCode key) const { return at(key).down; }
  // Went up since the previous frame (a press and release between two frames shows both,
  // with the key not held).
  bool getKeyUp(KeyCode key) const { return at(key).up; }
  // Some key or button held, or gone down since the previous frame.
  bool anyKey() const;
  bool anyKeyDown() const;
  // Mouse button 0, 1 or 2 (any other number: never).
  bool getMouseButton(int button) const { return validButton(button) && getKey(mouseKey(button)); }
  bool getMouseButtonDown(int button) const { return validButton(button) && getKeyDown(mouseKey(button)); }
  bool getMouseButtonUp(int button) const { return validButton(button) && getKeyUp(mouseKey(button)); }
  Vec2 mousePosition() const { return mousePosition_; }

  // The engine's step at the start of a frame: the reported changes become this frame's state.
  void beginFrame();

 private:
  struct KeyState {
    bool reported = false;  // as last reported by the host
    bool pressed = false;   // went down since the last frame began
    bool released = false;  // went up since the last frame began
    bool held = false, down = false, up = false;  // this frame's state
  };
  static bool validButton(int button) { return button >= 0 && button <= 2; }
  static KeyCode mouseKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }
  const KeyState& at(KeyCode key) const {
    static const KeyState none;
    const auto i = static_cast<std::size_t>(key);
    return i < keys_.size() ? keys_[i] : none;
  }

  std::array<KeyState, static_cast<std::size_t>(KeyCode::Count)> keys_{};
  bool reported_ = false;  // a key change reported since the last frame began
  bool edges_ = false;     // a key went down or up in this frame: the next one clears it
  Vec2 mousePosition_;
};

}  // namespace engine
