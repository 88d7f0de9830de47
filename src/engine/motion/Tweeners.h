#pragma once
// The kinds of tween the factories in Tweens.h make: a value moved from start to end, a
// rotation, a punch and a shake around the start value, and blendable offsets that several
// tweens of one target add up.

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/motion/Rotation.h"
#include "engine/motion/TransformMath.h"
#include "engine/motion/Tween.h"
#include "engine/motion/Values.h"

namespace engine::motion {

// A value read once at the start and written every step.
template <class V>
class ValueTween : public Tween {
 public:
  using Getter = std::function<V()>;
  using Setter = std::function<void(const V&)>;

  ValueTween(Object* target, Getter get, Setter set, V end, double duration, bool snapping)
      : Tween(target, duration), get_(std::move(get)), set_(std::move(set)), given_(end), end_(end), snap_(snapping) {}

  const V& startValue() const { return start_; }
  const V& endValue() const { return end_; }

 protected:
  void setup() override {
    start_ = get_();
    end_ = isRelative() ? values::add(start_, given_) : given_;
  }
  void apply(float e) override {
    V v = values::lerp(start_, end_, e);
    set_(snap_ ? values::snap(v) : v);
  }

 private:
  Getter get_;
  Setter set_;
  V given_;
  V start_{};
  V end_;
  bool snap_;
};

// A scene object's rotation, world or local, towards Euler angles or a quaternion.
class RotationTween : public Tween {
 public:
  RotationTween(SceneObject* target, bool world, Vec3 endAngles, RotateMode mode, double duration);
  RotationTween(SceneObject* target, bool world, Quaternion end, double duration);

 protected:
  void setup() override;
  void apply(float e) override;

 private:
  void write(Quaternion q);
  void writeAngles(Vec3 angles);

  Handle<SceneObject> object_;
  bool world_;
  bool quaternion_;
  RotateMode mode_;
  Vec3 givenAngles_;
  Quaternion givenQuat_;
  Quaternion startQuat_, endQuat_;
  Vec3 startAngles_, endAngles_;
};

// Swings out towards start + punch and back, `vibrato` times, ending at the start value.
// Elasticity (0..1) scales the swings to the other side of the start.
class PunchTween : public Tween {
 public:
  PunchTween(Object* target, std::function<Vec3()> get, std::function<void(const Vec3&)> set, Vec3 punch,
             double duration, int vibrato, float elasticity, bool snapping);

 protected:
  void setup() override { start_ = get_(); }
  void apply(float e) override;

 private:
  std::function<Vec3()> get_;
  std::function<void(const Vec3&)> set_;
  Vec3 punch_;
  Vec3 start_;
  int vibrato_;
  float elasticity_;
  bool snap_;
};

// Jumps between `vibrato` random points around the start value, each axis within its
// strength, and ends at the start value. Randomness 0 shakes straight back and forth along
// the strength, 180 in any direction; fade-out shrinks the points towards the end.
class ShakeTween : public Tween {
 public:
  static constexpr int kMaxVibrato = 1000;

  ShakeTween(Object* target, std::function<Vec3()> get, std::function<void(const Vec3&)> set, Vec3 strength,
             double duration, int vibrato, float randomness, bool snapping, bool fadeOut, std::uint32_t seed);

 protected:
  void setup() override;
  void apply(float e) override;

 private:
  std::function<Vec3()> get_;
  std::function<void(const Vec3&)> set_;
  Vec3 strength_;
  Vec3 start_;
  int vibrato_;
  float randomness_;
  bool snap_;
  bool fadeOut_;
  std::uint32_t seed_;
  std::vector<Vec3> points_;  // offsets; the first and the last are zero
};

// Adds its change to whatever the value is now, step by step, so that several blendable
// tweens of one value add up. The change is given (`by`) or is end - start (`to`).
template <class V>
class BlendTween : public Tween {
 public:
  enum class Change { By, To };

  BlendTween(Object* target, std::function<V()> get, std::function<void(const V&)> set, V amount, Change change,
             double duration, bool snapping)
      : Tween(target, duration), get_(std::move(get)), set_(std::move(set)), amount_(amount), change_(amount),
        kind_(change), snap_(snapping) {}

 protected:
  void setup() override {
    change_ = kind_ == Change::To ? values::sub(amount_, get_()) : amount_;
    applied_ = values::zero<V>();
  }
  void apply(float e) override {
    V want = values::scale(change_, e);
    if (snap_) want = values::snap(want);
    set_(values::add(get_(), values::sub(want, applied_)));
    applied_ = want;
  }
  void rewound() override {
    set_(values::sub(get_(), applied_));
    applied_ = values::zero<V>();
  }

 private:
  std::function<V()> get_;
  std::function<void(const V&)> set_;
  V amount_;
  V change_;
  V applied_ = values::zero<V>();
  Change kind_;
  bool snap_;
};

// Turns a scene object by Euler angles on top of whatever its rotation is now.
class BlendRotationTween : public Tween {
 public:
  BlendRotationTween(SceneObject* target, bool world, Vec3 by, RotateMode mode, double duration);

 protected:
  void setup() override { done_ = 0; }
  void apply(float e) override;
  void rewound() override;

 private:
  void turn(float from, float to);

  Handle<SceneObject> object_;
  bool world_;
  Vec3 by_;
  RotateMode mode_;
  float done_ = 0;
};

// What a factory returns for a missing target: already killed, so chaining works and
// nothing runs.
class DeadTween : public Tween {
 public:
  DeadTween() : Tween(nullptr, 0) {}

 protected:
  void setup() override {}
  void apply(float) override {}
};

}  // namespace engine::motion
