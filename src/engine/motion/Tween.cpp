/*
 * Carries one tween from its delay to its kill. Each step uses up the delay first, then starts the
 * tween once, adds the remaining time to position_ and lets render() turn that into a loop number
 * and an eased progress for apply(). Reaching the total length leads to finish(), which complete()
 * also uses. Callbacks run in the middle of this and may pause, restart or kill the tween, so the
 * flags are read again after most of them.
 */
#include "engine/motion/Tween.h"

#include <cmath>
#include <exception>

#include "engine/core/Log.h"

namespace engine::motion {

namespace {
// Frame deltas add up with rounding error; a hair short of the end counts as reached.
constexpr double kSlack = 1e-9;
}  // namespace

// hasTarget_ records that a target was given, so targetLost() can tell a destroyed target from a
// tween that never had one.
Tween::Tween(Object* target, double duration) : duration_(duration) {
  if (target) {
    target_ = Handle<Object>(target);
    hasTarget_ = true;
  }
  // Written as a negated >= so that NaN is caught too.
  if (!(duration_ >= 0) || !std::isfinite(duration_)) {
    logWarning("a tween's duration must be a finite number of 0 or more seconds; " + std::to_string(duration_) +
               " is taken as 0");
    duration_ = 0;
  }
}

Tween& Tween::setEase(Ease ease, EaseShape shape) {
  ease_ = ease;
  shape_ = shape;
  // eased() prefers curve_ to the named ease, so an old curve has to go.
  curve_ = nullptr;
  return *this;
}

Tween& Tween::setEase(EaseFunction curve) {
  if (!killed_) curve_ = std::move(curve);
  return *this;
}

Tween& Tween::setDelay(double seconds) {
  delay_ = seconds > 0 && std::isfinite(seconds) ? seconds : 0;
  // A change during the first delay restarts the wait in full. started_ stays true after a
  // restart, so a change during a repeated delay waits for the next restart.
  if (!started_) delayLeft_ = delay_;
  return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
  loops_ = loops < 0 ? kEndless : (loops == 0 ? 1 : loops);
  loopType_ = type;
  return *this;
}

Tween& Tween::setRelative(bool relative) {
  relative_ = relative;
  return *this;
}

Tween& Tween::setAutoKill(bool autoKill) {
  autoKill_ = autoKill;
  return *this;
}

Tween& Tween::setUnscaledTime(bool unscaled) {
  unscaled_ = unscaled;
  return *this;
}

Tween& Tween::setId(std::string id) {
  id_ = std::move(id);
  return *this;
}

Tween& Tween::onStart(Callback call) {
  if (!killed_) onStart_ = std::move(call);
  return *this;
}
Tween& Tween::onUpdate(Callback call) {
  if (!killed_) onUpdate_ = std::move(call);
  return *this;
}
Tween& Tween::onStepComplete(Callback call) {
  if (!killed_) onStepComplete_ = std::move(call);
  return *this;
}
Tween& Tween::onComplete(Callback call) {
  if (!killed_) onComplete_ = std::move(call);
  return *this;
}
Tween& Tween::onKill(Callback call) {
  if (!killed_) onKill_ = std::move(call);
  return *this;
}

bool Tween::targets(const Object* object) const {
  return object && hasTarget_ && target_.lockEvenIfDestroyed().get() == object;
}

double Tween::progress() const {
  if (loops_ == kEndless) {
    if (duration_ <= 0) return started_ ? 1 : 0;
    double loop = position_ / duration_;
    return loop - std::floor(loop);
  }
  // Asked before the total, so a completed tween of length 0 reports 1.
  if (complete_) return 1;
  const double total = duration_ * loops_;
  if (total <= 0) return 0;
  return std::min(1.0, position_ / total);
}

float Tween::eased(float t) const {
  if (curve_) {
    // The ends are pinned, so a custom curve cannot shift the start or end value.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return curve_(t);
  }
  return evaluate(ease_, t, shape_);
}

void Tween::fire(const Callback& call, const char* what) {
  if (!call) return;
  Callback copy = call;              // the callback may replace itself
  auto keep = weak_from_this().lock();  // and may drop the last other owner of the tween
  try {
    copy();
  } catch (const std::exception& e) {
    logException(e.what(), std::string("in a tween's ") + what + " callback");
  } catch (...) {
    logException("unknown error", std::string("in a tween's ") + what + " callback");
  }
}

void Tween::start() {
  // Set before onStart fires: a complete() called from that callback then goes straight to
  // finish() instead of starting again.
  started_ = true;
  delayLeft_ = 0;
  setup();
  fire(onStart_, "onStart");
}

void Tween::step(double scaledDelta, double unscaledDelta) {
  if (killed_ || paused_ || complete_) return;
  if (targetLost()) {
    kill();
    return;
  }
  double dt = unscaled_ ? unscaledDelta : scaledDelta;
  // A bad delta counts as 0 but does not end the step, so a tween without delay still starts at
  // time scale 0.
  if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
  if (delayLeft_ > 0) {
    delayLeft_ -= dt;
    if (delayLeft_ > kSlack) return;
    // With 0.1 s of delay left and a frame of 0.25 s, the tween begins 0.15 s in.
    dt = delayLeft_ < 0 ? -delayLeft_ : 0;  // what is left of the frame after the delay
    delayLeft_ = 0;
  }
  if (!started_) {
    start();
    if (killed_ || paused_ || complete_) return;
  }
  position_ += dt;
  render();
}

void Tween::render() {
  const bool endless = loops_ == kEndless;
  if (!endless && position_ + kSlack >= duration_ * loops_) {
    finish();
    return;
  }
  int index = 0;
  float local = 1;
  if (duration_ > 0) {
    double loop = position_ / duration_;
    // A loop value of 2.9999999995 counts as 3; the max below then turns the tiny negative rest
    // into 0.
    double whole = std::floor(loop + kSlack);
    // Capped before the cast, as converting a double beyond int's range is undefined.
    index = whole > 2e9 ? 2000000000 : static_cast<int>(whole);
    local = static_cast<float>(std::max(0.0, loop - whole));
  }
  const bool loopsEnded = index > completedLoops_;
  completedLoops_ = index;
  const bool backwards = loopType_ == LoopType::Yoyo && index % 2 == 1;
  apply(eased(backwards ? 1 - local : local));
  if (loopsEnded) {
    fire(onStepComplete_, "onStepComplete");
    if (killed_ || paused_ || complete_) return;
  }
  fire(onUpdate_, "onUpdate");
}

void Tween::finish() {
  const int last = loops_ - 1;
  // Drops any overshoot of the last frame, so elapsed() ends exactly on the total.
  position_ = duration_ * loops_;
  completedLoops_ = loops_;
  // Two Yoyo loops end on an odd loop (last = 1), so the final value is the start value.
  const bool backwards = loopType_ == LoopType::Yoyo && last % 2 == 1;
  apply(backwards ? 0.0f : 1.0f);
  // Set before the callbacks, so a restart() in onComplete can clear it and escape the auto-kill
  // below.
  complete_ = true;
  fire(onStepComplete_, "onStepComplete");
  if (killed_) return;
  fire(onUpdate_, "onUpdate");
  if (killed_) return;
  fire(onComplete_, "onComplete");
  if (autoKill_ && complete_) kill();
}

void Tween::pause() {
  if (!killed_) paused_ = true;
}

void Tween::play() { paused_ = false; }

void Tween::restart(bool includeDelay) {
  if (killed_) return;
  // The start value read by setup() is kept, and neither setup() nor onStart runs again. Before
  // the first start there is no value to write back.
  if (started_) {
    rewound();
    apply(0);
  }
  position_ = 0;
  completedLoops_ = 0;
  complete_ = false;
  paused_ = false;
  delayLeft_ = includeDelay ? delay_ : 0;
}

void Tween::rewind() {
  if (killed_) return;
  restart(true);
  paused_ = true;
}

void Tween::complete() {
  if (killed_ || complete_ || loops_ == kEndless) return;
  if (targetLost()) {
    kill();
    return;
  }
  // Skips a first delay still running. A paused tween completes as well.
  if (!started_) {
    start();
    if (killed_ || complete_) return;
  }
  finish();
}

void Tween::kill(bool completeFirst) {
  if (killed_) return;
  if (completeFirst) complete();
  // finish() may already have killed the tween through auto-kill; this keeps onKill to one call.
  if (killed_) return;
  killed_ = true;
  fire(onKill_, "onKill");
  // Functions may hold script references; a killed tween calls nothing again.
  onStart_ = onUpdate_ = onStepComplete_ = onComplete_ = onKill_ = nullptr;
  curve_ = nullptr;
}

}  // namespace engine::motion
