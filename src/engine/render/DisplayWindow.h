#pragma once
// A window on the desktop (SDL2, X11 or Wayland) with a canvas that follows its size, and
// its input turned into our own events: pointer presses and releases (the left mouse button
// and touches), the back key (Escape, or a device's back key), the confirm key (Enter), focus,
// minimise and restore, size changes, exposure and the close button. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Canvas.h"

struct SDL_Window;

namespace engine::render {

struct WindowEvent {
  enum class Kind {
    PointerDown,
    PointerUp,
    KeyDown,
    KeyUp,
    FocusLost,
    FocusGained,
    Minimized,
    Restored,
    Resized,  // width and height: the new drawable size in pixels
    Exposed,  // the window must be drawn again
    Close,
  };
  enum class Key { Other, Back, Confirm };

  Kind kind = Kind::Close;
  int pointer = 0;       // 0 for the mouse, 1 and up for touches
  float x = 0, y = 0;    // pixels of the drawable area
  Key key = Key::Other;
  bool repeat = false;   // a key held down
  int width = 0, height = 0;
};

class DisplayWindow {
 public:
  // True when the environment names a display (DISPLAY or WAYLAND_DISPLAY set and not empty).
  static bool displayNamed();

  // Opens a resizable window of width x height pixels; or the reason it cannot be opened.
  static Result<std::unique_ptr<DisplayWindow>> open(const std::string& title, int width, int height);
  ~DisplayWindow();
  DisplayWindow(const DisplayWindow&) = delete;
  DisplayWindow& operator=(const DisplayWindow&) = delete;

  Canvas& canvas() { return *canvas_; }
  int width() const { return canvas_->width(); }
  int height() const { return canvas_->height(); }
  bool minimized() const { return minimized_; }

  // The events that arrived since the last call; never waits.
  std::vector<WindowEvent> pollEvents();
  // Whether the desktop may blank the screen while the window shows.
  void allowScreenSaver(bool allow);

 private:
  DisplayWindow() = default;

  SDL_Window* window_ = nullptr;
  std::unique_ptr<Canvas> canvas_;
  bool minimized_ = false;
  bool videoStarted_ = false;
  unsigned windowId_ = 0;
};

}  // namespace engine::render
