/*
 * Turns presses and releases given in screen pixels into button state and clicks, hit-testing
 * through Screen. A release acts only for the pointer whose press was taken.
 */
#include "engine/ui/PointerInput.h"

#include "engine/ui/Root.h"
#include "engine/ui/Screen.h"

namespace engine::ui {

namespace {
Button* buttonAtPixel(float x, float y) {
  const float factor = Root::instance().contentScaleFactor();
  return Screen::buttonAt(x / factor, y / factor);
}
}  // namespace

Button* PointerInput::press(int pointer, float x, float y) {
  if (down_) return nullptr;
  // Set even when the press meets no button, so a second pointer stays ignored until this one is
  // released or cancelled.
  down_ = true;
  pointer_ = pointer;
  auto* button = buttonAtPixel(x, y);
  pressed_ = button;
  if (button) button->setPressed(true);
  return button;
}

bool PointerInput::release(int pointer, float x, float y) {
  if (!down_ || pointer != pointer_) return false;
  down_ = false;
  auto* held = pressed_.get();
  // Cleared before click() below, so a new press is already accepted while the click runs.
  pressed_.reset();
  if (!held) return false;
  held->setPressed(false);
  if (held->isDisposed() || buttonAtPixel(x, y) != held) return false;
  held->click();
  return true;
}

void PointerInput::cancel() {
  if (auto* held = pressed_.get()) held->setPressed(false);
  pressed_.reset();
  down_ = false;
}

}  // namespace engine::ui
