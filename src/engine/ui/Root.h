#pragma once
// The UI root of the current engine: the size of the UI in UI units and its content scale.
// Before a design resolution is set the size is the screen's in pixels. With a design
// resolution, the factor scales the design to fit inside the screen,
//   factor = min(screenWidth / designWidth, screenHeight / designHeight),
// and the size is the screen's divided by the factor (so one side matches the design).
// The screen size is read from engine.app() on every call.

#include <memory>
#include <vector>

namespace engine::ui {

class Window;

class Root {
 public:
  static Root& instance();  // of the current engine, made on first use

  float width() const;
  float height() const;
  float contentScaleFactor() const;
  // Non-positive sizes are refused (logged) and leave the scale as it was.
  void setContentScaleFactor(int designWidth, int designHeight);
  bool hasDesignResolution() const { return designWidth_ > 0; }
  int designWidth() const { return designWidth_; }
  int designHeight() const { return designHeight_; }

  // Windows now showing, in the order they were shown.
  const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }
  void showWindow(std::shared_ptr<Window> window);
  void hideWindow(Window* window);

 private:
  int designWidth_ = 0;
  int designHeight_ = 0;
  std::vector<std::shared_ptr<Window>> windows_;
};

}  // namespace engine::ui
