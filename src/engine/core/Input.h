#pragma once
// The keyboard, mouse buttons and pointer as components see them during a frame: whether a
// key is held, went down in this frame or came up in this frame. The host (the player's
// window or its scripted events, a test) reports presses and releases between frames; a
// change reported before a frame counts from that frame on. One per engine, made on first use.

#include <cstdint>
#include <unordered_map>

#include "engine/core/KeyCode.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;


class Input {
 public:
  // The current engine's input; throws InvalidOperationError without an engine.
  static Input& current();
  explicit Input(Engine& engine) : engine_(engine) {}

  // Reports from the host, between frames (or during one: they count from the next).
  void pressKey(KeyCode key);
  void releaseKey(KeyCode key);
  void setMousePosition(Vec2 position) { mousePosition_ = position; }

  // Held in this frame (also in the frame it went down, not in the one it came up).
  bool getKey(KeyCode key) const;
  bool getKeyDown(KeyCode key) const;  // went down in this frame
  bool getKeyUp(KeyCode key) const;    // came up in this frame
  bool anyKey() const;                 // some key or button is held
  bool anyKeyDown() const;             // some key or button went down in this frame
  // Mouse buttons 0, 1, 2 as the keys Mouse0..Mouse2.
  bool getMouseButton(int button) const { return getKey(mouseKey(button)); }
  bool getMouseButtonDown(int button) const { return getKeyDown(mouseKey(button)); }
  bool getMouseButtonUp(int button) const { return getKeyUp(mouseKey(button)); }
  // Pointer position in screen pixels from the bottom left.
  Vec2 mousePosition() const { return mousePosition_; }

 private:
  struct KeyState {
    std::int64_t downFrame = -1;  // the frame the latest press counts from
    std::int64_t upFrame = -1;    // the frame the latest release counts from
  };
  std::int64_t frame() const;       // the frame now running, or the last one between frames
  std::int64_t nextFrame() const;   // the first frame a report made now counts in
  static KeyCode mouseKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }

  Engine& engine_;
  std::unordered_map<std::int32_t, KeyState> keys_;
  Vec2 mousePosition_;
};

}  // namespace engine
