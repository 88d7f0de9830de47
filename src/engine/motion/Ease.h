#pragma once
// Easing curves: how a tween's progress through a loop (0..1) maps to how far its value has
// gone from start to end. Every curve gives exactly 0 at 0 and exactly 1 at 1; the Back and
// Elastic families pass beyond 0..1 in between.

#include <functional>

namespace engine::motion {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// How far past the end the Back curves swing, and the Elastic curves' amplitude and period
// (a fraction of the loop). Out-of-range values fall back to these defaults.
struct EaseShape {
  static constexpr float kOvershoot = 1.70158f;
  static constexpr float kAmplitude = 1.0f;
  static constexpr float kPeriod = 0.3f;
  float overshoot = kOvershoot;  // Back
  float amplitude = kAmplitude;  // Elastic, at least 1
  float period = kPeriod;        // Elastic, above 0
};

// t is clamped to 0..1.
float evaluate(Ease ease, float t, const EaseShape& shape = {});

// The name as scripts write it ("OutQuad").
const char* easeName(Ease ease);

// A curve of one's own; it should map 0 to 0 and 1 to 1.
using EaseFunction = std::function<float(float t)>;

}  // namespace engine::motion
