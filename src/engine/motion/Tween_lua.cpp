// The tween object of the motion library (engine/motion) as scripts chain settings on it, and
// its enumerations. Setters return the tween, so calls chain:
//   TweenProxy.DOLocalMove(obj, Vec3.New(1, 0, 0), 0.5, false, nil):SetEase(Ease.InOutSine):SetLoops(2, LoopType.Yoyo)

#include <optional>

#include "engine/lua/Publish.h"
#include "engine/motion/Ease.h"
#include "engine/motion/Tween.h"

namespace engine::motion {

using Callback = std::function<void()>;

// Makes the enumerations and the tween type known to scripts. The names scripts see come from the
// value tables passed along with each enum, so a new LoopType or RotateMode value also needs its
// row in the table in Tween.h before a script can name it.
void publishTween(engine::lua::Publisher& lua) {
  lua.publishEnum<Ease>("Ease", EaseValues, "Easing curves of tweens.");
  lua.publishEnum<LoopType>("LoopType", LoopTypeValues, "How a looping tween runs its loops.");
  // No method below takes a RotateMode; it is published so that scripts have the values by name.
  lua.publishEnum<RotateMode>("RotateMode", RotateModeValues,
                              "How a rotation tween turns towards Euler angles.");

  // Setters and most controls take the shared pointer and return that same pointer, where the C++
  // setters return a reference, so a chain keeps handing on shared ownership. Kill and the state
  // readers end a chain, as they do not return the tween. SetLoops with a count alone passes
  // Restart, even if an earlier call gave Yoyo. SetRelative and Restart read a missing argument as
  // true. Duration is one loop while ElapsedPercentage spans them all: for 0.5 s and two loops,
  // 0.25 s played is a quarter, not a half.
  lua.publish<Tween>("Tween", "A running tween; its setters return it, so they chain.")
      .method("SetEase", [](TweenPtr t, Ease e) { t->setEase(e); return t; }, "The easing curve (Ease).", {"ease"})
      .method("SetEase",
              [](TweenPtr t, Ease e, float overshootOrAmplitude) {
                // A fresh shape leaves the period at its default, whatever an earlier SetEase
                // gave.
                EaseShape shape;
                // The one number goes into both fields and the ease decides which of them counts:
                // 2 is the overshoot for a Back ease and the amplitude for an Elastic one, so no
                // test of the ease is needed here.
                shape.overshoot = shape.amplitude = overshootOrAmplitude;
                t->setEase(e, shape);
                return t;
              },
              "The easing curve with Back's overshoot or Elastic's amplitude.", {"ease", "overshootOrAmplitude"})
      .method("SetEase",
              [](TweenPtr t, Ease e, float amplitude, float period) {
                // The shape starts from its defaults here too, and overshoot is left there.
                // SetEase(e, 2) followed by SetEase(e, 1, 0.3) therefore passes amplitude 1,
                // period 0.3 and the default overshoot, not 2.
                EaseShape shape;
                shape.amplitude = amplitude;
                shape.period = period;
                t->setEase(e, shape);
                // Returns the pointer it was given, so the next call in the chain acts on the same
                // tween.
                return t;
              },
              "The easing curve with Elastic's amplitude and period.", {"ease", "amplitude", "period"})
      .method("SetDelay", [](TweenPtr t, double s) { t->setDelay(s); return t; }, "Seconds before it starts.",
              {"seconds"})
      .method("SetLoops", [](TweenPtr t, int n) { t->setLoops(n); return t; },
              "Runs n times (-1: until killed), each loop from the start.", {"loops"})
      .method("SetLoops", [](TweenPtr t, int n, LoopType type) { t->setLoops(n, type); return t; },
              "Runs n times (-1: until killed) in the given LoopType.", {"loops", "type"})
      .method("SetRelative", [](TweenPtr t, std::optional<bool> on) { t->setRelative(on.value_or(true)); return t; },
              "The end value is an offset from the start (true when not given).", {"on?"})
      .method("SetAutoKill", [](TweenPtr t, bool on) { t->setAutoKill(on); return t; },
              "False keeps a completed tween so Restart can run it again.", {"on"})
      .method("SetUpdate", [](TweenPtr t, bool unscaled) { t->setUnscaledTime(unscaled); return t; },
              "True steps it by unscaled game time, so a time scale of 0 does not stop it.", {"unscaled"})
      .method("SetId", [](TweenPtr t, const std::string& id) { t->setId(id); return t; },
              "A name of the script's choosing.", {"id"})
      .method("OnStart", [](TweenPtr t, Callback f) { t->onStart(std::move(f)); return t; },
              "Called when it starts, after its delay.", {"callback"})
      .method("OnUpdate", [](TweenPtr t, Callback f) { t->onUpdate(std::move(f)); return t; },
              "Called after every step.", {"callback"})
      .method("OnStepComplete", [](TweenPtr t, Callback f) { t->onStepComplete(std::move(f)); return t; },
              "Called in each step in which one or more loops end.", {"callback"})
      .method("OnComplete", [](TweenPtr t, Callback f) { t->onComplete(std::move(f)); return t; },
              "Called once when it completes (replaces the completion function of TweenProxy).", {"callback"})
      .method("OnKill", [](TweenPtr t, Callback f) { t->onKill(std::move(f)); return t; }, "Called once when it is killed.",
              {"callback"})
      .method("Pause", [](TweenPtr t) { t->pause(); return t; }, "Stops stepping.")
      .method("Play", [](TweenPtr t) { t->play(); return t; }, "Steps again after Pause.")
      .method("Restart", [](TweenPtr t, std::optional<bool> includeDelay) { t->restart(includeDelay.value_or(true)); return t; },
              "Back to the start value and playing, with its delay unless false is given.", {"includeDelay?"})
      .method("Rewind", [](TweenPtr t) { t->rewind(); return t; }, "Back to the start value, paused.")
      .method("Complete", [](TweenPtr t) { t->complete(); return t; }, "Jumps to the end and completes.")
      .method("Kill", [](TweenPtr t, bool complete) { t->kill(complete); }, "Ends it; with true it completes first.",
              {"complete?"})
      .method("IsActive", [](const Tween& t) { return t.isActive(); }, "Not killed yet.")
      .method("IsPlaying", [](const Tween& t) { return t.isPlaying(); }, "Active, not paused, not complete.")
      .method("IsComplete", [](const Tween& t) { return t.isComplete(); }, "It has completed.")
      .method("Elapsed", [](const Tween& t) { return t.elapsed(); }, "Seconds played since its start, delay not counted.")
      .method("ElapsedPercentage", [](const Tween& t) { return t.progress(); },
              "0..1 over all loops (over the current one when endless).")
      .method("CompletedLoops", [](const Tween& t) { return t.completedLoops(); }, "Loops ended so far.")
      .method("Duration", [](const Tween& t) { return t.duration(); }, "Seconds of one loop.");
}

}  // namespace engine::motion
