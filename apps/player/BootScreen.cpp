/*
 * Looks up the boot scene's UI tree afresh on each call, copies what it shows into a plain State,
 * and renders that State as one terminal line. Reading and confirming both start from screen(), so
 * without a scene they give a default State and a refused click. The page-change count is kept
 * outside the scene and carries on when the screen is rebuilt.
 */
#include "player/BootScreen.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Container.h"
#include "engine/ui/Controller.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/TextField.h"
#include "shell/boot/PatchScene.h"

namespace player {

engine::ui::Container* BootScreen::screen() const {
  auto scenes = engine_.findComponents<shell::PatchScene>();
  return scenes.empty() ? nullptr : scenes.front()->ui();
}

engine::ui::Button* BootScreen::confirmButton() const {
  auto* ui = screen();
  return ui ? dynamic_cast<engine::ui::Button*>(ui->findPath("tips_window/confirm_button")) : nullptr;
}

BootScreen::State BootScreen::read() const {
  State s;
  auto* ui = screen();
  if (!ui) return s;
  s.shown = true;
  if (auto* tips = ui->controller("tips_controller")) {
    s.page = tips->selectedIndex();
    // One handler per controller: read() runs every frame, and adding one each time would count a
    // single change repeatedly. A rebuilt screen's new controller differs from the remembered one
    // and gets its own.
    if (counted_.lock().get() != tips) {
      counted_ = tips->shared_from_this();
      // Captures the shared counter rather than this, so the handler stays valid if the controller
      // outlives the BootScreen.
      tips->addChangedHandler([count = selections_](engine::ui::Controller&) { ++*count; });
    }
  }
  s.selections = *selections_;
  if (auto* title = dynamic_cast<engine::ui::TextField*>(ui->findPath("tips_window/title"))) s.message = title->text();
  if (auto* bar = ui->childAs<engine::ui::ProgressBar>("download_bar")) {
    s.value = bar->value();
    s.max = bar->max();
    s.barVisible = bar->visibleInTree();
  }
  if (auto* label = ui->childAs<engine::ui::TextField>("down_load_label"); label && label->visibleInTree())
    s.label = label->text();
  auto* button = confirmButton();
  s.canConfirm = button && button->visibleInTree();
  return s;
}

bool BootScreen::confirm() const {
  auto* button = confirmButton();
  if (!button || !button->visibleInTree()) return false;
  button->click();
  return true;
}

namespace {
// Cuts UTF-8 text to at most `columns` code points.
std::string cut(const std::string& text, int columns) {
  std::string out;
  int count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xE4 >> 4 is 14, so 3 bytes. A stray continuation byte
    // counts as 1, so the loop still advances.
    const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (count >= columns) break;
    out.append(text, i, len);
    i += len;
    ++count;
  }
  return out;
}
}  // namespace

std::string formatStatusLine(const BootScreen::State& state, int columns) {
  if (!state.shown) return {};
  std::string line = "[tip " + std::to_string(state.page) + "] " + state.message;
  if (state.barVisible) {
    constexpr int kCells = 20;
    // Clamped so that neither run of cells gets a negative length; 45 of 100 fills 9 of 20.
    const double fraction = state.max > 0 ? std::min(1.0, std::max(0.0, state.value / state.max)) : 0.0;
    const int filled = static_cast<int>(std::lround(fraction * kCells));
    line += " [" + std::string(filled, '#') + std::string(kCells - filled, '-') + "]";
  }
  if (!state.label.empty()) line += " " + state.label;
  if (state.canConfirm) line += "  (Enter: confirm)";
  // A line break would spread the status over rows that drawStatus(), which clears only the
  // current one, leaves behind.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return cut(line, columns);
}

}  // namespace player
