/*
 * Derives the UI's size from the screen and the design resolution, and keeps the list of showing
 * windows. No size is cached, so a resized screen counts from the next read. The list owns its
 * windows jointly, so a listed window stays alive until it is hidden.
 */
#include "engine/ui/Root.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/ToolkitState.h"
#include "engine/ui/Window.h"

namespace engine::ui {

Root& Root::instance() { return ToolkitState::current().root; }

float Root::contentScaleFactor() const {
  if (!hasDesignResolution()) return 1.0f;
  auto& app = Engine::current().app();
  // The smaller ratio wins so the whole design fits: a 1920x1200 screen with a 1280x720 design
  // gives min(1.5, 1.67) = 1.5, and a UI of 1280x800.
  float factor = std::min(static_cast<float>(app.screenWidth()) / static_cast<float>(designWidth_),
                          static_cast<float>(app.screenHeight()) / static_cast<float>(designHeight_));
  // A screen side of 0 would give 0, by which width() and height() divide.
  return factor > 0 ? factor : 1.0f;
}

float Root::width() const { return static_cast<float>(Engine::current().app().screenWidth()) / contentScaleFactor(); }

float Root::height() const {
  return static_cast<float>(Engine::current().app().screenHeight()) / contentScaleFactor();
}

void Root::setContentScaleFactor(int designWidth, int designHeight) {
  if (designWidth <= 0 || designHeight <= 0) {
    logError("UI root: design resolution " + std::to_string(designWidth) + "x" + std::to_string(designHeight) +
             " refused, both sides must be positive");
    return;
  }
  designWidth_ = designWidth;
  designHeight_ = designHeight;
}

void Root::showWindow(std::shared_ptr<Window> window) {
  // A window already listed keeps its place in the order; it is not moved to the top.
  if (!window || std::find(windows_.begin(), windows_.end(), window) != windows_.end()) return;
  windows_.push_back(std::move(window));
}

void Root::hideWindow(Window* window) {
  std::erase_if(windows_, [window](auto& w) { return w.get() == window; });
}

}  // namespace engine::ui
