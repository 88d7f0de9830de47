#pragma once
// The component that steps the motion library once per frame: the tweens on the frame's game
// time, then the screen transitions on unscaled game time. It lives on a root object named
// "MotionDriver" that is kept across scene loads, made when the first tween or transition
// needs it.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"

namespace engine {
class Engine;
}

namespace engine::motion {

class MotionDriver : public Component {
  ENGINE_TYPE_NAME("MotionDriver")

 public:
  static constexpr const char* kObjectName = "MotionDriver";

  // Makes the driver's object in `engine` unless a live one exists.
  static void ensure(Engine& engine);

 protected:
  void onUpdate() override;
};

}  // namespace engine::motion
