#pragma once
// The keyboard as components see it during a frame: whether a key is held, and whether it
// went down or up since the previous frame. The host reports key changes between frames
// (setKey); the engine takes them in at the start of each frame, so every component of one
// frame sees the same state. On phones the back key is Escape.

#include <array>
#include <cstddef>

namespace engine {

enum class KeyCode { Escape, Return, Count };

class Input {
 public:
  // The key went down (true) or up (false). Main thread, between frames.
  void setKey(KeyCode key, bool down);

  // Held in this frame.
  bool getKey(KeyCode key) const { return at(key).held; }
  // Went down since the previous frame.
  bool getKeyDown(KeyCode key) const { return at(key).down; }
  // Went up since the previous frame (a press and release between two frames shows both,
  // with the key not held).
  bool getKeyUp(KeyCode key) const { return at(key).up; }

  // The engine's step at the start of a frame: the reported changes become this frame's state.
  void beginFrame();

 private:
  struct KeyState {
    bool reported = false;  // as last reported by the host
    bool pressed = false;   // went down since the last frame began
    bool released = false;  // went up since the last frame began
    bool held = false, down = false, up = false;  // this frame's state
  };
  const KeyState& at(KeyCode key) const { return keys_[static_cast<std::size_t>(key)]; }

  std::array<KeyState, static_cast<std::size_t>(KeyCode::Count)> keys_{};
};

}  // namespace engine
