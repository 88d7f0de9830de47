/*
 * Maps a tween's progress to its eased position. evaluate settles the two ends and repairs the
 * shape values before it picks a formula, so the formulas see progress strictly between 0 and 1
 * and a usable overshoot, amplitude and period. The bounce family is built from one helper,
 * mirrored and halved as needed, and the elastic family shares a phase shift. Nothing is kept
 * between calls.
 */
#include "engine/motion/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::motion {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas that meet at 1, with floors of 0, 0.75, 0.9375 and 0.984375. n is d squared, so
// the first arc reaches 1 exactly at t = 1/d. The second is centred on 1.5/d: at t = 2/d it gives
// n * (0.5/d)^2 + 0.75 = 0.25 + 0.75 = 1. Changing n or d alone breaks the joins.
float outBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// The elastic wave's phase shift for an amplitude of at least 1.
float elasticShift(float amplitude, float period) { return period / (2 * kPi) * std::asin(1 / amplitude); }

}  // namespace

float evaluate(Ease ease, float t, const EaseShape& given) {
  if (!(t > 0)) return 0;  // NaN counts as the start
  // The ends are returned outright because some formulas miss them: InExpo at 0 would give 2^-10,
  // about 0.001.
  if (t >= 1) return 1;
  EaseShape shape = given;
  if (!std::isfinite(shape.overshoot)) shape.overshoot = EaseShape::kOvershoot;
  // Below 1, the asin(1 / amplitude) in elasticShift would be NaN. Written as !(x >= 1), the test
  // catches a NaN amplitude too; the period's test works the same way and also keeps the division
  // by it valid.
  if (!(shape.amplitude >= 1) || !std::isfinite(shape.amplitude)) shape.amplitude = EaseShape::kAmplitude;
  if (!(shape.period > 0) || !std::isfinite(shape.period)) shape.period = EaseShape::kPeriod;
  const float s = shape.overshoot;
  const float a = shape.amplitude;
  const float p = shape.period;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint: return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    // Negative until t = s / (s + 1). With the default overshoot that is about 0.63, and the
    // lowest point is about -0.1, near t = 0.42.
    case Ease::InBack: return (s + 1) * t * t * t - s * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (s + 1) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      float k = s * 1.525f;
      return t < 0.5f ? (4 * t * t * ((k + 1) * 2 * t - k)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((k + 1) * (t * 2 - 2) + k) + 2) / 2;
    }
    // The shift makes the sine equal -1/a at u = 0, so the curve arrives at 1 whatever the
    // amplitude.
    case Ease::InElastic: {
      float u = t - 1;
      return -(a * std::pow(2.0f, 10 * u) * std::sin((u - elasticShift(a, p)) * 2 * kPi / p));
    }
    case Ease::OutElastic:
      return a * std::pow(2.0f, -10 * t) * std::sin((t - elasticShift(a, p)) * 2 * kPi / p) + 1;
    // Both halves give 0.5 at u = 0, so they join there.
    case Ease::InOutElastic: {
      const float pp = p * 1.5f;
      const float shift = elasticShift(a, pp);
      float u = 2 * t - 1;
      if (u < 0) return -0.5f * a * std::pow(2.0f, 10 * u) * std::sin((u - shift) * 2 * kPi / pp);
      return 0.5f * a * std::pow(2.0f, -10 * u) * std::sin((u - shift) * 2 * kPi / pp) + 1;
    }
    case Ease::InBounce: return 1 - outBounce(1 - t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
  }
  // Reached by a value outside the enum, which is treated as linear.
  return t;
}

// Looks the name up by position, so EaseValues must stay in the enum's order; the static_assert
// checks its length but not its order.
const char* easeName(Ease ease) {
  int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? EaseValues[i].name : "Linear";
}

}  // namespace engine::motion
