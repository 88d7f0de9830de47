/*
 * Builds the tweens of scene objects, cameras, materials, audio sources and UI elements and hands
 * them to the current TweenService. A public factory picks a getter and a setter for one property;
 * the helpers property, blend, punch and shake wrap these in functions that go through a handle,
 * so a target destroyed midway is left alone. Rotations towards or by an angle skip that pair and
 * pass the object straight to their tween classes. Getters first run in a tween's setup, not in
 * the factory itself. A target that fails the handle check goes to missing, whose killed tween is
 * not given to the service.
 */
#include "engine/motion/Tweens.h"

#include "engine/assets/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/media/AudioSource.h"
#include "engine/motion/TransformMath.h"
#include "engine/ui/Element.h"

namespace engine::motion {

namespace {

// Looked up on every call rather than kept, so a tween joins whichever service is current when its
// factory runs.
TweenService& service() { return TweenService::current(); }

// A value tween of a property of `target`, read and written through the target's handle.
template <class V, class T, class Get, class Set>
TweenPtr property(T* target, const char* what, Get get, Set set, V end, double duration, bool snapping = false) {
  // The lambdas below copy this handle instead of the raw pointer, because they run in later
  // steps, when the target may be gone.
  Handle<T> handle(target);
  // Tested before a tween is made, so a null or destroyed target adds nothing to the service.
  if (!handle) return Tweens::missing(what);
  auto tween = std::make_shared<ValueTween<V>>(
      target, [handle, get]() -> V { T* t = handle.get(); return t ? get(*t) : V{}; },
      [handle, set](const V& v) {
        // Once the target is destroyed the step writes nothing, and the getter above falls back to
        // V{} only because it has to return something.
        if (T* t = handle.get()) set(*t, v);
      },
      end, duration, snapping);
  return service().add(tween);
}

// Returns a reference, so one function serves both to read an axis and to assign it in place.
// Whatever is neither X nor Y is taken as Z.
float& component(Vec3& v, Axis axis) { return axis == Axis::X ? v.x : axis == Axis::Y ? v.y : v.z; }

Vec3 getLocal(SceneObject& o) { return o.transform().localPosition; }
void setLocal(SceneObject& o, const Vec3& v) { o.transform().localPosition = v; }
Vec3 getWorld(SceneObject& o) { return o.position(); }
// Writing the world value into localPosition would be off by the parents' sum: with parents adding
// up to x = 10, a world x of 12 is a local x of 2.
void setWorld(SceneObject& o, const Vec3& v) { setWorldPosition(o, v); }
// Punches and shakes treat the angles as three plain numbers through this pair; rotateTo and
// rotateBy do not pass through here.
Vec3 getAngles(SceneObject& o) { return o.transform().localEulerAngles; }
void setAngles(SceneObject& o, const Vec3& v) { o.transform().localEulerAngles = v; }
Vec3 getScale(SceneObject& o) { return o.transform().localScale; }
void setScale(SceneObject& o, const Vec3& v) { o.transform().localScale = v; }

using Vec3Get = Vec3 (*)(SceneObject&);
using Vec3Set = void (*)(SceneObject&, const Vec3&);

// Tweens one float out of a Vec3 property. As the tweened value is that float, snapping affects
// this axis alone, whereas moveTo snaps the whole vector.
TweenPtr axisTween(SceneObject* object, const char* what, Vec3Get get, Vec3Set set, Axis axis, float end,
                   double duration, bool snapping) {
  return property<float>(
      object, what, [get, axis](SceneObject& o) { Vec3 v = get(o); return component(v, axis); },
      [get, set, axis](SceneObject& o, const float& value) {
        // The vector is read afresh at each step, so the other two axes keep whatever else moved
        // them. With (1, 2, 3) and Y going to 10, the halfway step writes (1, 6, 3); had another
        // tween set x to 5 by then, it would write (5, 6, 3). A vector remembered from the start
        // would undo that tween.
        Vec3 v = get(o);
        component(v, axis) = value;
        set(o, v);
      },
      end, duration, snapping);
}

// Binds a plain getter to one object for the punch and shake tweens, which take no object in their
// callbacks. The handle is captured by value, so the returned function may outlive both this call
// and the object.
std::function<Vec3()> reader(SceneObject* object, Vec3Get get) {
  Handle<SceneObject> handle(object);
  return [handle, get] {
    SceneObject* o = handle.get();
    return o ? get(*o) : Vec3{};
  };
}
// Counterpart of reader: after the object is destroyed, calls do nothing.
std::function<void(const Vec3&)> writer(SceneObject* object, Vec3Set set) {
  Handle<SceneObject> handle(object);
  return [handle, set](const Vec3& v) {
    if (SceneObject* o = handle.get()) set(*o, v);
  };
}

TweenPtr punch(SceneObject* object, const char* what, Vec3Get get, Vec3Set set, Vec3 amount, double duration,
               int vibrato, float elasticity, bool snapping) {
  // The handle here is only a test; reader and writer each make their own from the same pointer.
  if (!Handle<SceneObject>(object)) return Tweens::missing(what);
  return service().add(std::make_shared<PunchTween>(object, reader(object, get), writer(object, set), amount, duration,
                                                    vibrato, elasticity, snapping));
}

TweenPtr shake(SceneObject* object, const char* what, Vec3Get get, Vec3Set set, double duration, Vec3 strength,
               int vibrato, float randomness, bool snapping, bool fadeOut) {
  if (!Handle<SceneObject>(object)) return Tweens::missing(what);
  // One reference serves both calls below, so the seed comes from the same service that runs the
  // tween.
  auto& s = service();
  // The seed is drawn once per shake and fixed at creation. Note that strength and duration swap
  // places between this helper's parameters and the constructor's.
  return s.add(std::make_shared<ShakeTween>(object, reader(object, get), writer(object, set), strength, duration,
                                            vibrato, randomness, snapping, fadeOut, s.nextSeed()));
}

template <class V, class T, class Get, class Set>
TweenPtr blend(T* target, const char* what, Get get, Set set, V amount, typename BlendTween<V>::Change change,
               double duration, bool snapping) {
  // Same handle scheme as in property, but the getter falls back to values::zero, because
  // BlendTween adds to and subtracts from what it reads, at every step and not just at the start.
  Handle<T> handle(target);
  if (!handle) return Tweens::missing(what);
  return service().add(std::make_shared<BlendTween<V>>(
      target, [handle, get]() -> V { T* t = handle.get(); return t ? get(*t) : values::zero<V>(); },
      [handle, set](const V& v) {
        // Each write is the current value plus the step's share, so a setter that altered what it
        // stores would shift all later steps.
        if (T* t = handle.get()) set(*t, v);
      },
      amount, change, duration, snapping));
}

}  // namespace

// The text of `what` completes the log line, as in "tween of a position: the target is missing or
// destroyed", so callers pass a noun phrase with its article.
TweenPtr Tweens::missing(const std::string& what) {
  logError("tween of " + what + ": the target is missing or destroyed; nothing is animated");
  auto tween = std::make_shared<DeadTween>();
  // Killed before anyone can chain on it. A DeadTween has no target and empty setup and apply, so
  // there is nothing to run even if it were started.
  tween->kill();
  return tween;
}

// ---- scene objects ----------------------------------------------------------------------

TweenPtr Tweens::moveTo(SceneObject* o, Vec3 end, double d, bool snapping) {
  // The world position is written at each step, so the path stays fixed in the world even if a
  // parent moves meanwhile; localMoveTo travels along with the parent.
  return property<Vec3>(o, "a position", getWorld, setWorld, end, d, snapping);
}
TweenPtr Tweens::localMoveTo(SceneObject* o, Vec3 end, double d, bool snapping) {
  return property<Vec3>(o, "a local position", getLocal, setLocal, end, d, snapping);
}
TweenPtr Tweens::moveAxisTo(SceneObject* o, Axis axis, float end, double d, bool snapping) {
  return axisTween(o, "a position", getWorld, setWorld, axis, end, d, snapping);
}
TweenPtr Tweens::localMoveAxisTo(SceneObject* o, Axis axis, float end, double d, bool snapping) {
  return axisTween(o, "a local position", getLocal, setLocal, axis, end, d, snapping);
}

// The flag passed to RotationTween chooses world (true) or local (false) rotation, here and in the
// three factories after this one.
TweenPtr Tweens::rotateTo(SceneObject* o, Vec3 angles, double d, RotateMode mode) {
  if (!Handle<SceneObject>(o)) return missing("a rotation");
  return service().add(std::make_shared<RotationTween>(o, true, angles, mode, d));
}
TweenPtr Tweens::localRotateTo(SceneObject* o, Vec3 angles, double d, RotateMode mode) {
  if (!Handle<SceneObject>(o)) return missing("a local rotation");
  return service().add(std::make_shared<RotationTween>(o, false, angles, mode, d));
}
// No RotateMode here: the end is a full orientation, and a mode only accompanies Euler angles.
TweenPtr Tweens::rotateTo(SceneObject* o, Quaternion end, double d) {
  if (!Handle<SceneObject>(o)) return missing("a rotation");
  return service().add(std::make_shared<RotationTween>(o, true, end, d));
}
TweenPtr Tweens::localRotateTo(SceneObject* o, Quaternion end, double d) {
  if (!Handle<SceneObject>(o)) return missing("a local rotation");
  return service().add(std::make_shared<RotationTween>(o, false, end, d));
}

TweenPtr Tweens::scaleTo(SceneObject* o, Vec3 end, double d) {
  return property<Vec3>(o, "a scale", getScale, setScale, end, d);
}
// Uniform scale by way of the Vec3 overload: an end of 2 becomes (2, 2, 2), and axes that start
// out different end up equal.
TweenPtr Tweens::scaleTo(SceneObject* o, float end, double d) { return scaleTo(o, Vec3{end, end, end}, d); }
TweenPtr Tweens::scaleAxisTo(SceneObject* o, Axis axis, float end, double d) {
  return axisTween(o, "a scale", getScale, setScale, axis, end, d, false);
}

// Works on the local position, so the swing is relative to the parent and the object still follows
// it.
TweenPtr Tweens::punchPosition(SceneObject* o, Vec3 p, double d, int vibrato, float elasticity, bool snapping) {
  return punch(o, "a punched position", getLocal, setLocal, p, d, vibrato, elasticity, snapping);
}
// The punch is added to the angles: from y = 90, a punch of y = 30 swings towards 120 and finishes
// at 90 again.
TweenPtr Tweens::punchRotation(SceneObject* o, Vec3 p, double d, int vibrato, float elasticity) {
  return punch(o, "a punched rotation", getAngles, setAngles, p, d, vibrato, elasticity, false);
}
TweenPtr Tweens::punchScale(SceneObject* o, Vec3 p, double d, int vibrato, float elasticity) {
  return punch(o, "a punched scale", getScale, setScale, p, d, vibrato, elasticity, false);
}
TweenPtr Tweens::shakePosition(SceneObject* o, double d, Vec3 strength, int vibrato, float randomness, bool snapping,
                               bool fadeOut) {
  return shake(o, "a shaken position", getLocal, setLocal, d, strength, vibrato, randomness, snapping, fadeOut);
}
TweenPtr Tweens::shakeRotation(SceneObject* o, double d, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
  return shake(o, "a shaken rotation", getAngles, setAngles, d, strength, vibrato, randomness, false, fadeOut);
}
TweenPtr Tweens::shakeScale(SceneObject* o, double d, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
  return shake(o, "a shaken scale", getScale, setScale, d, strength, vibrato, randomness, false, fadeOut);
}

// Change::By takes `by` as the whole distance, handed out in differences. With by.x = 8, progress
// 0.25 adds 2, and progress 0.5 wants 4 in total, so it adds the missing 2. Other movement of the
// object in between is kept.
TweenPtr Tweens::moveBy(SceneObject* o, Vec3 by, double d, bool snapping) {
  return blend<Vec3>(o, "a blended position", getWorld, setWorld, by, BlendTween<Vec3>::Change::By, d, snapping);
}
TweenPtr Tweens::localMoveBy(SceneObject* o, Vec3 by, double d, bool snapping) {
  return blend<Vec3>(o, "a blended local position", getLocal, setLocal, by, BlendTween<Vec3>::Change::By, d,
                     snapping);
}
TweenPtr Tweens::rotateBy(SceneObject* o, Vec3 by, double d, RotateMode mode) {
  if (!Handle<SceneObject>(o)) return missing("a blended rotation");
  return service().add(std::make_shared<BlendRotationTween>(o, true, by, mode, d));
}
TweenPtr Tweens::localRotateBy(SceneObject* o, Vec3 by, double d, RotateMode mode) {
  if (!Handle<SceneObject>(o)) return missing("a blended local rotation");
  return service().add(std::make_shared<BlendRotationTween>(o, false, by, mode, d));
}
// The change is added, not multiplied: a scale of 1 with `by` 0.5 ends at 1.5, and a second such
// tween brings it to 2.
TweenPtr Tweens::scaleBy(SceneObject* o, Vec3 by, double d) {
  return blend<Vec3>(o, "a blended scale", getScale, setScale, by, BlendTween<Vec3>::Change::By, d, false);
}

// ---- cameras ----------------------------------------------------------------------------

TweenPtr Tweens::aspectTo(Camera* c, float end, double d) {
  return property<float>(
      c, "a camera's aspect", [](Camera& x) { return x.aspect(); }, [](Camera& x, const float& v) { x.setAspect(v); },
      end, d);
}
TweenPtr Tweens::farClipPlaneTo(Camera* c, float end, double d) {
  // The camera sets both clip planes in one call, so the near plane is read back at each step and
  // passed along. A near plane tween can therefore run at the same time.
  return property<float>(
      c, "a camera's far clip plane", [](Camera& x) { return x.farClipPlane(); },
      [](Camera& x, const float& v) { x.setClipPlanes(x.nearClipPlane(), v); }, end, d);
}
TweenPtr Tweens::nearClipPlaneTo(Camera* c, float end, double d) {
  // Mirror of the far plane tween: here the far plane is the one read back and kept.
  return property<float>(
      c, "a camera's near clip plane", [](Camera& x) { return x.nearClipPlane(); },
      [](Camera& x, const float& v) { x.setClipPlanes(v, x.farClipPlane()); }, end, d);
}
TweenPtr Tweens::fieldOfViewTo(Camera* c, float end, double d) {
  return property<float>(
      c, "a camera's field of view", [](Camera& x) { return x.fieldOfView(); },
      [](Camera& x, const float& v) { x.setFieldOfView(v); }, end, d);
}
TweenPtr Tweens::orthographicSizeTo(Camera* c, float end, double d) {
  return property<float>(
      c, "a camera's orthographic size", [](Camera& x) { return x.orthographicSize(); },
      [](Camera& x, const float& v) { x.setOrthographicSize(v); }, end, d);
}
TweenPtr Tweens::backgroundColorTo(Camera* c, Color end, double d) {
  return property<Color>(
      c, "a camera's background colour", [](Camera& x) { return x.backgroundColor(); },
      [](Camera& x, const Color& v) { x.setBackgroundColor(v); }, end, d);
}
TweenPtr Tweens::pixelRectTo(Camera* c, Rect end, double d) {
  return property<Rect>(
      c, "a camera's pixel rectangle", [](Camera& x) { return x.pixelRect(); },
      [](Camera& x, const Rect& v) { x.setPixelRect(v); }, end, d);
}
TweenPtr Tweens::rectTo(Camera* c, Rect end, double d) {
  return property<Rect>(
      c, "a camera's rectangle", [](Camera& x) { return x.rect(); }, [](Camera& x, const Rect& v) { x.setRect(v); },
      end, d);
}

// ---- materials --------------------------------------------------------------------------

TweenPtr Tweens::colorTo(Material* m, Color end, double d, const std::string& p) {
  // The lambdas copy the property name, since `p` refers to the caller's string, which may be gone
  // when the first step runs. The other material factories do the same.
  return property<Color>(
      m, "a material colour", [p](Material& x) { return x.color(p); },
      [p](Material& x, const Color& v) { x.setColor(p, v); }, end, d);
}
TweenPtr Tweens::blendColorTo(Material* m, Color end, double d, const std::string& p) {
  // Change::To fixes the change as end minus the value at setup, so overlapping tweens add their
  // changes instead of meeting at one end. Two that start from a channel at 0.2, with ends 1.0 and
  // 0.6, contribute 0.8 and 0.4.
  return blend<Color>(
      m, "a blended material colour", [p](Material& x) { return x.color(p); },
      [p](Material& x, const Color& v) { x.setColor(p, v); }, end, BlendTween<Color>::Change::To, d, false);
}
TweenPtr Tweens::fadeTo(Material* m, float alpha, double d, const std::string& p) {
  return property<float>(
      m, "a material's alpha", [p](Material& x) { return x.color(p).a; },
      [p](Material& x, const float& v) {
        // Red, green and blue are read back at each step, so a change made to them meanwhile
        // survives. A colorTo on the same property writes the alpha too, so the two would
        // overwrite each other's alpha.
        Color c = x.color(p);
        c.a = v;
        x.setColor(p, c);
      },
      alpha, d);
}
TweenPtr Tweens::floatTo(Material* m, float end, double d, const std::string& p) {
  return property<float>(
      m, "a material number", [p](Material& x) { return x.floatValue(p); },
      [p](Material& x, const float& v) { x.setFloat(p, v); }, end, d);
}
TweenPtr Tweens::offsetTo(Material* m, Vec2 end, double d, const std::string& p) {
  return property<Vec2>(
      m, "a material texture offset", [p](Material& x) { return x.textureOffset(p); },
      [p](Material& x, const Vec2& v) { x.setTextureOffset(p, v); }, end, d);
}
TweenPtr Tweens::tilingTo(Material* m, Vec2 end, double d, const std::string& p) {
  return property<Vec2>(
      m, "a material texture tiling", [p](Material& x) { return x.textureScale(p); },
      [p](Material& x, const Vec2& v) { x.setTextureScale(p, v); }, end, d);
}
TweenPtr Tweens::vectorTo(Material* m, Vec4 end, double d, const std::string& p) {
  return property<Vec4>(
      m, "a material vector", [p](Material& x) { return x.vector(p); },
      [p](Material& x, const Vec4& v) { x.setVector(p, v); }, end, d);
}

// ---- audio sources ----------------------------------------------------------------------

TweenPtr Tweens::volumeTo(AudioSource* s, float end, double d) {
  return property<float>(
      s, "an audio volume", [](AudioSource& x) { return x.volume(); },
      [](AudioSource& x, const float& v) { x.setVolume(v); }, end, d);
}
TweenPtr Tweens::pitchTo(AudioSource* s, float end, double d) {
  return property<float>(
      s, "an audio pitch", [](AudioSource& x) { return x.pitch(); },
      [](AudioSource& x, const float& v) { x.setPitch(v); }, end, d);
}

// ---- UI elements ------------------------------------------------------------------------

TweenPtr Tweens::positionTo(ui::Element* e, Vec2 end, double d, bool snapping) {
  // The element gives x and y separately but takes them together, so both coordinates are written
  // at each step, even if only one changes. Two position tweens on one element would overwrite
  // each other.
  return property<Vec2>(
      e, "a UI position", [](ui::Element& x) { return Vec2{x.x(), x.y()}; },
      [](ui::Element& x, const Vec2& v) { x.setPosition(v.x, v.y); }, end, d, snapping);
}
TweenPtr Tweens::sizeTo(ui::Element* e, Vec2 end, double d, bool snapping) {
  return property<Vec2>(
      e, "a UI size", [](ui::Element& x) { return Vec2{x.width(), x.height()}; },
      [](ui::Element& x, const Vec2& v) { x.setSize(v.x, v.y); }, end, d, snapping);
}
TweenPtr Tweens::scaleTo(ui::Element* e, Vec2 end, double d) {
  return property<Vec2>(
      e, "a UI scale", [](ui::Element& x) { return Vec2{x.scaleX(), x.scaleY()}; },
      [](ui::Element& x, const Vec2& v) { x.setScale(v.x, v.y); }, end, d);
}

}  // namespace engine::motion
