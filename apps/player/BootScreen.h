#pragma once
// The player's view of the boot screen: the tip page, its message, the progress bar and its
// label, and the confirm button, read from the boot scene's UI tree each time they are asked
// for (the boot screen may be rebuilt or gone).

#include <memory>
#include <string>

namespace engine {
class Engine;
namespace ui {
class Button;
class Container;
class Controller;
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
    // Page changes seen so far: a page left and shown again within one frame (a check that
    // fails at once after its retry) still counts as shown anew.
    long selections = 0;
    bool operator==(const State&) const = default;
  };
  State read() const;

  // Clicks the confirm button; false when there is none showing.
  bool confirm() const;

 private:
  engine::ui::Container* screen() const;
  engine::ui::Button* confirmButton() const;

  engine::Engine& engine_;
  mutable std::weak_ptr<engine::ui::Controller> counted_;  // the tips controller being counted
  std::shared_ptr<long> selections_ = std::make_shared<long>(0);
};

// One terminal line: "[tip 1] Installing ... [#####-----] 45%", cut to `columns`.
std::string formatStatusLine(const BootScreen::State& state, int columns);

}  // namespace player
