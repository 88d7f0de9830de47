#pragma once
// A tween: one value of one target moved from where it is towards an end over a duration of
// game time, stepped by the frame loop (TweenService). Settings chain:
//
//   Tweens::moveTo(object, {1, 2, 0}, 0.5)->setEase(Ease::InOutSine).setDelay(0.2).setLoops(2, LoopType::Yoyo)
//       .onComplete([] { ... });
//
// A tween takes its first step in the frame after the one it was made in.
//
// Life: waiting out its delay -> started (reads its start value, onStart) -> stepping loops
// (onUpdate after every step, onStepComplete when loops end) -> complete (onComplete once;
// then killed unless auto-kill is off) -> killed (onKill once; nothing runs any more). A tween
// whose target is destroyed is killed without completing. Operations on a killed tween do
// nothing.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/RecordFields.h"
#include "engine/motion/Ease.h"

namespace engine::motion {

enum class LoopType {
  Restart,  // every loop runs from start to end
  Yoyo,     // odd loops run back from end to start
};

// How a rotation tween turns towards Euler angles.
enum class RotateMode {
  Fast,           // the shortest way to the end orientation (at most 180 degrees)
  FastBeyond360,  // each angle runs from its start to its end value, whole turns included
  WorldAxisAdd,   // the angles are turned on top of the start, about the parent's (world) axes
  LocalAxisAdd,   // the angles are turned on top of the start, about the object's own axes
};

inline constexpr engine::EnumValue<LoopType> LoopTypeValues[] = {
    {"Restart", LoopType::Restart, "Every loop runs from start to end."},
    {"Yoyo", LoopType::Yoyo, "Odd loops run back from end to start."},
};
inline constexpr engine::EnumValue<RotateMode> RotateModeValues[] = {
    {"Fast", RotateMode::Fast, "The shortest way to the end orientation."},
    {"FastBeyond360", RotateMode::FastBeyond360, "Each angle from its start to its end value, whole turns included."},
    {"WorldAxisAdd", RotateMode::WorldAxisAdd, "Turned on top of the start, about the parent's axes."},
    {"LocalAxisAdd", RotateMode::LocalAxisAdd, "Turned on top of the start, about the object's own axes."},
};

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  using Callback = std::function<void()>;

  static constexpr Ease kDefaultEase = Ease::OutQuad;
  static constexpr int kEndless = -1;

  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // ---- settings ------------------------------------------------------------------------
  Tween& setEase(Ease ease, EaseShape shape = {});
  Tween& setEase(EaseFunction curve);  // an empty function goes back to the named ease
  // Seconds before the tween starts; negative or not finite counts as 0. Taken again by
  // restart(); changed once started, it applies from the next restart.
  Tween& setDelay(double seconds);
  // How many times the tween runs; kEndless (or any negative count) runs until killed, 0 counts as 1.
  Tween& setLoops(int loops, LoopType type = LoopType::Restart);
  // The end value is an offset from the start value (read when the tween starts).
  Tween& setRelative(bool relative = true);
  // Off: a completed tween stays (complete, not killed) so restart() can run it again.
  Tween& setAutoKill(bool autoKill);
  // On: steps by unscaled game time, so a time scale of 0 does not stop it.
  Tween& setUnscaledTime(bool unscaled);
  // A name of the caller's choosing, for finding tweens again (TweenService::kill(id)).
  Tween& setId(std::string id);

  // One function per event; setting one replaces the previous. Exceptions are logged. A
  // killed tween takes none (it would never call them).
  Tween& onStart(Callback call);
  Tween& onUpdate(Callback call);
  Tween& onStepComplete(Callback call);  // once in each step in which one or more loops end
  Tween& onComplete(Callback call);
  Tween& onKill(Callback call);

  // ---- control -------------------------------------------------------------------------
  void pause();
  void play();
  // Back to the start value, playing, with the delay again unless includeDelay is false.
  // Works on a completed tween that was not killed.
  void restart(bool includeDelay = true);
  // Back to the start value, paused.
  void rewind();
  // Jumps to the end and completes (nothing for endless loops).
  void complete();
  // Ends the tween; with complete it first jumps to the end and completes.
  void kill(bool complete = false);

  // ---- state ---------------------------------------------------------------------------
  bool isActive() const { return !killed_; }
  bool isPlaying() const { return !killed_ && !paused_ && !complete_; }
  bool isPaused() const { return paused_; }
  bool isComplete() const { return complete_; }
  bool hasStarted() const { return started_; }
  double duration() const { return duration_; }
  double delay() const { return delay_; }
  int loops() const { return loops_; }
  LoopType loopType() const { return loopType_; }
  Ease ease() const { return ease_; }
  bool isRelative() const { return relative_; }
  bool autoKill() const { return autoKill_; }
  bool unscaledTime() const { return unscaled_; }
  const std::string& id() const { return id_; }
  // Seconds played since the start, delay not counted.
  double elapsed() const { return position_; }
  int completedLoops() const { return completedLoops_; }
  // 0..1 over all loops; for endless loops, over the current loop.
  double progress() const;
  // The object the tween animates (null once destroyed, or for tweens of plain values).
  Object* target() const { return target_.get(); }
  bool targets(const Object* object) const;

  // One frame; the service calls it with the frame's scaled and unscaled seconds.
  void step(double scaledDelta, double unscaledDelta);

 protected:
  // `target` null: a tween of plain values, never killed for a lost target.
  Tween(Object* target, double duration);

  // Reads the start value; runs once, at the first step after the delay.
  virtual void setup() = 0;
  // Writes the value at eased progress `e` (0 start, 1 end; beyond for overshooting eases).
  virtual void apply(float e) = 0;
  // Called before a restart or rewind writes the start value again.
  virtual void rewound() {}

  void setDefaultEase(Ease ease) { ease_ = ease; }

 private:
  float eased(float t) const;
  void render();
  void finish();
  void start();
  void fire(const Callback& call, const char* what);
  bool targetLost() const { return hasTarget_ && !target_; }

  Handle<Object> target_;
  bool hasTarget_ = false;
  double duration_;
  double delay_ = 0;
  double delayLeft_ = 0;
  double position_ = 0;
  int loops_ = 1;
  int completedLoops_ = 0;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = kDefaultEase;
  EaseShape shape_;
  EaseFunction curve_;
  bool relative_ = false;
  bool autoKill_ = true;
  bool unscaled_ = false;
  bool started_ = false;
  bool paused_ = false;
  bool complete_ = false;
  bool killed_ = false;
  std::string id_;
  Callback onStart_, onUpdate_, onStepComplete_, onComplete_, onKill_;
};

using TweenPtr = std::shared_ptr<Tween>;

}  // namespace engine::motion
