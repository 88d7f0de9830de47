// Tweens of UI elements for scripts, as methods of UIElement. They return the Tween, so its
// settings chain and TweenProxy.SetCompleteCall takes it. The UI has no alpha, so there is
// no fade.

#include "engine/motion/Tweens.h"
#include "engine/ui/Elements_lua.h"

namespace engine::motion {

void publishUiTweens(engine::lua::Publisher& lua) {
  using engine::ui::Element;
  using engine::ui::binding::live;
  lua.extend<Element>()
      .method("TweenMove",
              [](Element& e, float x, float y, double duration) { return Tweens::positionTo(&live(e), {x, y}, duration); },
              "Moves it to (x, y) in its parent over duration seconds of game time; returns the Tween.",
              {"x", "y", "duration"})
      .method("TweenScale",
              [](Element& e, float sx, float sy, double duration) { return Tweens::scaleTo(&live(e), Vec2{sx, sy}, duration); },
              "Scales it to (sx, sy) over duration seconds of game time; returns the Tween.", {"sx", "sy", "duration"})
      .method("TweenSize",
              [](Element& e, float w, float h, double duration) { return Tweens::sizeTo(&live(e), {w, h}, duration); },
              "Sizes it to w by h UI units over duration seconds of game time; returns the Tween.",
              {"width", "height", "duration"});
}

}  // namespace engine::motion
