#pragma once
// The player's view of the boot screen: the tip page, its message, the progress bar and its
// label, and the confirm button, read from the boot scene's UI tree each time they are asked
// for (the boot screen may be rebuilt or gone).

#include <string>

namespace engine {
class Engine;
namespace ui {
class Button;
class Container;
}  // namespace ui
}  // namespace engine

namespace player {

class BootScreen {
 public:
  explicit BootScreen(engine::Engine& engine) : engine_(engine) {}

  struct State {
    bool shown = false;  // a boot screen exists
    int page = -1;
    std::string message;
    double value = 0, max = 0;
    bool barVisible = false;
    std::string label;
    bool canConfirm = false;  // the confirm button is showing
    bool operator==(const State&) const = default;
  };
  State read() const;

  // Clicks the confirm button; false when there is none showing.
  bool confirm() const;

 private:
  engine::ui::Container* screen() const;
  engine::ui::Button* confirmButton() const;

  engine::Engine& engine_;
};

// One terminal line: "[tip 1] Installing ... [#####-----] 45%", cut to `columns`.
std::string formatStatusLine(const BootScreen::State& state, int columns);

}  // namespace player
