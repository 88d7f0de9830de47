#pragma once
// Easing curves: how a tween's progress through a loop (0..1) maps to how far its value has
// gone from start to end. Every curve gives exactly 0 at 0 and exactly 1 at 1; the Back and
// Elastic families pass beyond 0..1 in between.

#include <functional>
#include <iterator>

#include "engine/core/RecordFields.h"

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

// Every curve with its name as scripts write it and a line on its shape.
inline constexpr engine::EnumValue<Ease> EaseValues[] = {
    {"Linear", Ease::Linear, "Even speed throughout."},
    {"InSine", Ease::InSine, "Starts slowly, a sine quarter."},
    {"OutSine", Ease::OutSine, "Ends slowly, a sine quarter."},
    {"InOutSine", Ease::InOutSine, "Slow at both ends, a sine half."},
    {"InQuad", Ease::InQuad, "Starts slowly, square of time."},
    {"OutQuad", Ease::OutQuad, "Ends slowly, square of time (the default)."},
    {"InOutQuad", Ease::InOutQuad, "Slow at both ends, square of time."},
    {"InCubic", Ease::InCubic, "Starts slowly, cube of time."},
    {"OutCubic", Ease::OutCubic, "Ends slowly, cube of time."},
    {"InOutCubic", Ease::InOutCubic, "Slow at both ends, cube of time."},
    {"InQuart", Ease::InQuart, "Starts slowly, fourth power of time."},
    {"OutQuart", Ease::OutQuart, "Ends slowly, fourth power of time."},
    {"InOutQuart", Ease::InOutQuart, "Slow at both ends, fourth power of time."},
    {"InQuint", Ease::InQuint, "Starts slowly, fifth power of time."},
    {"OutQuint", Ease::OutQuint, "Ends slowly, fifth power of time."},
    {"InOutQuint", Ease::InOutQuint, "Slow at both ends, fifth power of time."},
    {"InExpo", Ease::InExpo, "Starts very slowly, exponential."},
    {"OutExpo", Ease::OutExpo, "Ends very slowly, exponential."},
    {"InOutExpo", Ease::InOutExpo, "Very slow at both ends, exponential."},
    {"InCirc", Ease::InCirc, "Starts slowly, a circle's quarter."},
    {"OutCirc", Ease::OutCirc, "Ends slowly, a circle's quarter."},
    {"InOutCirc", Ease::InOutCirc, "Slow at both ends, circular."},
    {"InBack", Ease::InBack, "Pulls back before the start, then goes."},
    {"OutBack", Ease::OutBack, "Overshoots the end and comes back."},
    {"InOutBack", Ease::InOutBack, "Pulls back at the start and overshoots the end."},
    {"InElastic", Ease::InElastic, "Wobbles with growing swings into the start."},
    {"OutElastic", Ease::OutElastic, "Springs past the end and wobbles to rest."},
    {"InOutElastic", Ease::InOutElastic, "Wobbles at both ends."},
    {"InBounce", Ease::InBounce, "Bounces at the start."},
    {"OutBounce", Ease::OutBounce, "Bounces to rest at the end."},
    {"InOutBounce", Ease::InOutBounce, "Bounces at both ends."},
};
static_assert(std::size(EaseValues) == kEaseCount, "every curve is listed");

// The name as scripts write it ("OutQuad").
const char* easeName(Ease ease);

// A curve of one's own; it should map 0 to 0 and 1 to 1.
using EaseFunction = std::function<float(float t)>;

}  // namespace engine::motion
