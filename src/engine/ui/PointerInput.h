#pragma once
// Mouse and touch input on the UI: a press on a button holds it pressed; a release on the
// same button clicks it; a release anywhere else, or a cancel, only lets it go. One pointer
// at a time: presses of other pointers while one is down are ignored. Points are in screen
// pixels and are turned into UI units by the root's content scale.

#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace engine::ui {

class PointerInput {
 public:
  // Returns the button now held, or null when the press met none.
  Button* press(int pointer, float x, float y);
  // True when the release clicked a button.
  bool release(int pointer, float x, float y);
  void cancel();

  Button* pressedButton() const { return pressed_.get(); }

 private:
  Handle<Button> pressed_;
  int pointer_ = -1;
  bool down_ = false;
};

}  // namespace engine::ui
