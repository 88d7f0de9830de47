/*
 * Computes what rotation, punch, shake and blendable rotation tweens write at each step. The base
 * class calls setup() once and then apply() with the eased progress, which may pass 1 for
 * overshooting eases. The first three work out every value from a stored start, so they overwrite
 * other changes to it. BlendRotationTween instead adds just the difference since its last step, so
 * several can act on one object.
 */
#include "engine/motion/Tweeners.h"

#include <algorithm>
#include <numbers>

namespace engine::motion {

// ---- rotation ---------------------------------------------------------------------------

RotationTween::RotationTween(SceneObject* target, bool world, Vec3 endAngles, RotateMode mode, double duration)
    : Tween(target, duration), object_(target), world_(world), quaternion_(false), mode_(mode),
      givenAngles_(endAngles) {}

// quaternion_ is tested before mode_ in setup() and apply(), so the Fast given here only fills the
// field.
RotationTween::RotationTween(SceneObject* target, bool world, Quaternion end, double duration)
    : Tween(target, duration), object_(target), world_(world), quaternion_(true), mode_(RotateMode::Fast),
      givenQuat_(normalized(end)) {}

void RotationTween::setup() {
  SceneObject* o = object_.get();
  if (!o) return;
  const bool viaParent = world_ && o->parent();
  startQuat_ = world_ ? worldRotation(*o) : localRotation(*o);
  // Without a parent, world and local angles are the same, so the stored angles are taken as they
  // are. Going through a quaternion would lose whole turns, such as 370 becoming 10.
  startAngles_ = viaParent ? eulerFromQuat(startQuat_) : o->transform().localEulerAngles;
  if (quaternion_) {
    // Same order as LocalAxisAdd: the offset goes on the right of the start.
    endQuat_ = isRelative() ? startQuat_ * givenQuat_ : givenQuat_;
    endAngles_ = eulerFromQuat(endQuat_);
    return;
  }
  switch (mode_) {
    case RotateMode::Fast:
    case RotateMode::FastBeyond360:
      endAngles_ = isRelative() ? startAngles_ + givenAngles_ : givenAngles_;
      endQuat_ = quatFromEuler(endAngles_);
      break;
    case RotateMode::WorldAxisAdd:
      endQuat_ = quatFromEuler(givenAngles_) * startQuat_;
      break;
    case RotateMode::LocalAxisAdd:
      endQuat_ = startQuat_ * quatFromEuler(givenAngles_);
      break;
  }
}

void RotationTween::writeAngles(Vec3 angles) {
  SceneObject* o = object_.get();
  if (!o) return;
  if (world_ && o->parent())
    setWorldRotation(*o, quatFromEuler(angles));
  else
    o->transform().localEulerAngles = angles;
}

void RotationTween::write(Quaternion q) {
  SceneObject* o = object_.get();
  if (!o) return;
  if (world_)
    setWorldRotation(*o, q);
  else
    setLocalRotation(*o, q);
}

void RotationTween::apply(float e) {
  // Writes the original angles rather than an equivalent set, so a rewind restores the same
  // numbers.
  if (e == 0) {
    writeAngles(startAngles_);
    return;
  }
  if (quaternion_ || mode_ == RotateMode::Fast) {
    // finish() passes exactly 1, so the end angles arrive as given. Other values use the unclamped
    // slerp, which lets overshooting eases swing past the end.
    if (e == 1)
      writeAngles(endAngles_);
    else
      write(slerpUnclamped(startQuat_, endQuat_, e));
    return;
  }
  switch (mode_) {
    case RotateMode::FastBeyond360: writeAngles(values::lerp(startAngles_, endAngles_, e)); break;
    // Scales the angles instead of blending orientations: 720 degrees at e = 0.5 gives 360, while
    // a slerp would see equal ends and not turn.
    case RotateMode::WorldAxisAdd: write(quatFromEuler(givenAngles_ * e) * startQuat_); break;
    case RotateMode::LocalAxisAdd: write(startQuat_ * quatFromEuler(givenAngles_ * e)); break;
    case RotateMode::Fast: break;
  }
}

// ---- punch ------------------------------------------------------------------------------

PunchTween::PunchTween(Object* target, std::function<Vec3()> get, std::function<void(const Vec3&)> set, Vec3 punch,
                       double duration, int vibrato, float elasticity, bool snapping)
    : Tween(target, duration), get_(std::move(get)), set_(std::move(set)), punch_(punch),
      vibrato_(std::clamp(vibrato, 1, ShakeTween::kMaxVibrato)),
      elasticity_(std::isfinite(elasticity) ? std::clamp(elasticity, 0.0f, 1.0f) : 1.0f), snap_(snapping) {
  setDefaultEase(Ease::Linear);
}

void PunchTween::apply(float e) {
  float wave = std::sin(2 * std::numbers::pi_v<float> * static_cast<float>(vibrato_) * e);
  if (wave < 0) wave *= elasticity_;
  // Past 1 the factor 1 - e would turn negative and swing again; 0 holds the start value.
  float amount = e >= 1 ? 0 : (1 - e) * wave;
  Vec3 v = start_ + punch_ * amount;
  set_(snap_ ? values::snap(v) : v);
}

// ---- shake ------------------------------------------------------------------------------

ShakeTween::ShakeTween(Object* target, std::function<Vec3()> get, std::function<void(const Vec3&)> set,
                       Vec3 strength, double duration, int vibrato, float randomness, bool snapping, bool fadeOut,
                       std::uint32_t seed)
    : Tween(target, duration), get_(std::move(get)), set_(std::move(set)), strength_(strength),
      vibrato_(std::clamp(vibrato, 1, kMaxVibrato)),
      randomness_(std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 90.0f), snap_(snapping),
      fadeOut_(fadeOut), seed_(seed) {
  setDefaultEase(Ease::Linear);
}

// Builds the whole path of offsets once, so restarts and loops repeat the same shake. Vibrato 4
// makes 6 points: zero, four swings to alternating sides, zero. With fade-out the swings scale by
// 1, 0.75, 0.5 and 0.25.
void ShakeTween::setup() {
  start_ = get_();
  std::mt19937 random(seed_);
  std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
  const float r = randomness_ / 180.0f;
  points_.assign(1, Vec3{});
  for (int k = 0; k < vibrato_; ++k) {
    const float sign = k % 2 == 0 ? 1.0f : -1.0f;
    const float fade = fadeOut_ ? 1.0f - static_cast<float>(k) / static_cast<float>(vibrato_) : 1.0f;
    // Randomness 0 gives exactly the strength, 180 a fully random value; at 90 a swing lies
    // between 0 and the strength on its own side.
    auto axis = [&](float s) { return s * fade * (sign * (1 - r) + r * spread(random)); };
    points_.push_back({axis(strength_.x), axis(strength_.y), axis(strength_.z)});
  }
  points_.push_back(Vec3{});
}

void ShakeTween::apply(float e) {
  // Guards the size() - 2 below, which would wrap around.
  if (points_.size() < 2) return;
  const float segments = static_cast<float>(points_.size() - 1);
  const float at = std::clamp(e, 0.0f, 1.0f) * segments;
  // With 5 segments, e = 0.5 gives at = 2.5, halfway between points 2 and 3. At e = 1 the min
  // keeps k at 4, so k + 1 is still the last point.
  std::size_t k = std::min(static_cast<std::size_t>(at), points_.size() - 2);
  Vec3 v = start_ + values::lerp(points_[k], points_[k + 1], at - static_cast<float>(k));
  set_(snap_ ? values::snap(v) : v);
}

// ---- blendable rotation -----------------------------------------------------------------

BlendRotationTween::BlendRotationTween(SceneObject* target, bool world, Vec3 by, RotateMode mode, double duration)
    : Tween(target, duration), object_(target), world_(world), by_(by), mode_(mode) {}

void BlendRotationTween::turn(float from, float to) {
  SceneObject* o = object_.get();
  if (!o || from == to) return;
  const bool additive = mode_ == RotateMode::Fast || mode_ == RotateMode::FastBeyond360;
  // Here angles simply add up: 90 degrees from 0.25 to 0.5 adds 22.5.
  if (additive && (!world_ || !o->parent())) {
    o->transform().localEulerAngles = o->transform().localEulerAngles + by_ * (to - from);
    return;
  }
  const Quaternion was = quatFromEuler(by_ * from);
  const Quaternion now = quatFromEuler(by_ * to);
  const Quaternion current = world_ ? worldRotation(*o) : localRotation(*o);
  // Takes out the share turned so far and puts in the new one, on the right for the object's own
  // axes and on the left for the others.
  const Quaternion next = mode_ == RotateMode::LocalAxisAdd ? current * inverse(was) * now : now * inverse(was) * current;
  if (world_)
    setWorldRotation(*o, next);
  else
    setLocalRotation(*o, next);
}

void BlendRotationTween::apply(float e) {
  turn(done_, e);
  done_ = e;
}

void BlendRotationTween::rewound() {
  // Takes back only this tween's share; the apply(0) that follows in restart() then finds nothing
  // to turn.
  turn(done_, 0);
  done_ = 0;
}

}  // namespace engine::motion
