/*
 * Forwards each tween request to the engine's tween library and gives the resulting tween its
 * completion function. The path is the same throughout: an operation calls one Tweens function,
 * passes the tween and the function to the helper done, and done hands both to SetCompleteCall,
 * which returns the same tween to the caller. Nothing is stored here between calls; the only
 * lasting state is the completion function, owned by the callback on the tween. The operations
 * differ in which Tweens function they pick, in the arguments they fix or convert, and in the
 * order they pass them.
 */
#include "shell/presentation/TweenProxy.h"

#include <memory>

#include "engine/motion/Tweens.h"

namespace shell {

using engine::motion::Axis;
using engine::motion::Tweens;

// Wraps the function in a callback that can fire it a single time. The return type is written in
// full because the short alias Tweener is declared further down.
TweenProxy::Tweener TweenProxy::SetCompleteCall(Tweener tweener, CompleteCall onComplate) {
  // A null tween has nothing to attach to and is passed back as null; with an empty function no
  // callback is set on the tween at all.
  if (!tweener || !onComplate) return tweener;
  // Shared ownership matters here: copies of the callback all point at the same function, so
  // emptying it through one copy empties it for every copy. It also lets a lambda that is not
  // mutable change what it points to.
  auto held = std::make_shared<CompleteCall>(std::move(onComplate));
  tweener->onComplete([held] {
    // Taken out before the call, so the function is released when the call returns and a
    // second completion finds nothing.
    CompleteCall call = std::move(*held);
    *held = nullptr;
    // On a second completion the function taken out is empty, and calling an empty std::function
    // would throw std::bad_function_call.
    if (call) call();
  });
  // Handing back the same tween is what lets the operations below return this result directly and
  // callers go on chaining settings.
  return tweener;
}

namespace {
using Tweener = TweenProxy::Tweener;
using CompleteCall = TweenProxy::CompleteCall;

// The last step of each operation below. The tween has already been created when this runs, so a
// missing completion function does not stop it; SetCompleteCall just returns the tween as it is.
Tweener done(Tweener tween, CompleteCall onComplate) { return TweenProxy::SetCompleteCall(std::move(tween), std::move(onComplate)); }
// Spreads one number over three axes for the shake functions, which are given a vector strength:
// 0.5 becomes (0.5, 0.5, 0.5).
engine::Vec3 all(float v) { return {v, v, v}; }
// Finds the object to shake for a camera. The null test has to come before the member call; a null
// camera becomes a null object, which is passed on to the tween library to deal with.
engine::SceneObject* objectOf(engine::Camera* camera) {
  return engine::Object::isNull(camera) ? nullptr : camera->sceneObject();
}
}  // namespace

// Same library call as DOMove with snapping fixed to false; the two names differ only in the case
// of one letter. In this and the later definitions the return type Tweener is the alias declared
// above, while parameter types such as SceneObject and Vec3 are found in the scope of TweenProxy.
Tweener TweenProxy::DoMove(SceneObject* t, Vec3 pos, float d, CompleteCall f) {
  return done(Tweens::moveTo(t, pos, d, false), std::move(f));
}

// ---- transforms -------------------------------------------------------------------------

Tweener TweenProxy::DOMove(SceneObject* t, Vec3 v, float d, bool snap, CompleteCall f) {
  return done(Tweens::moveTo(t, v, d, snap), std::move(f));
}
// Uses the local counterpart of moveTo, so the end value is in the object's local coordinates.
// Giving a world position here moves the object elsewhere unless the two spaces coincide.
Tweener TweenProxy::DOLocalMove(SceneObject* t, Vec3 v, float d, bool snap, CompleteCall f) {
  return done(Tweens::localMoveTo(t, v, d, snap), std::move(f));
}
// The single-axis moves name the axis and pass one number, so the request carries no end value for
// the other two axes. The X, Y and Z versions differ only in the Axis constant, which must match
// the method name.
Tweener TweenProxy::DOMoveX(SceneObject* t, float v, float d, bool snap, CompleteCall f) {
  return done(Tweens::moveAxisTo(t, Axis::X, v, d, snap), std::move(f));
}
Tweener TweenProxy::DOMoveY(SceneObject* t, float v, float d, bool snap, CompleteCall f) {
  return done(Tweens::moveAxisTo(t, Axis::Y, v, d, snap), std::move(f));
}
Tweener TweenProxy::DOMoveZ(SceneObject* t, float v, float d, bool snap, CompleteCall f) {
  return done(Tweens::moveAxisTo(t, Axis::Z, v, d, snap), std::move(f));
}
// Local version of the single-axis move: the value is the local coordinate on the named axis, not
// the world one.
Tweener TweenProxy::DOLocalMoveX(SceneObject* t, float v, float d, bool snap, CompleteCall f) {
  return done(Tweens::localMoveAxisTo(t, Axis::X, v, d, snap), std::move(f));
}
Tweener TweenProxy::DOLocalMoveY(SceneObject* t, float v, float d, bool snap, CompleteCall f) {
  return done(Tweens::localMoveAxisTo(t, Axis::Y, v, d, snap), std::move(f));
}
Tweener TweenProxy::DOLocalMoveZ(SceneObject* t, float v, float d, bool snap, CompleteCall f) {
  return done(Tweens::localMoveAxisTo(t, Axis::Z, v, d, snap), std::move(f));
}
// The vector holds Euler angles, and the mode is passed through unchanged for the library to
// interpret.
Tweener TweenProxy::DORotate(SceneObject* t, Vec3 v, float d, RotateMode mode, CompleteCall f) {
  return done(Tweens::rotateTo(t, v, d, mode), std::move(f));
}
Tweener TweenProxy::DOLocalRotate(SceneObject* t, Vec3 v, float d, RotateMode mode, CompleteCall f) {
  return done(Tweens::localRotateTo(t, v, d, mode), std::move(f));
}
// Calls the same function name as DORotate; the Quaternion argument selects the other overload of
// rotateTo, which is given no mode.
Tweener TweenProxy::DORotateQuaternion(SceneObject* t, Quaternion v, float d, CompleteCall f) {
  return done(Tweens::rotateTo(t, v, d), std::move(f));
}
// Pairs with DOLocalRotate in the same way: localRotateTo is chosen by the quaternion type and
// gets no mode.
Tweener TweenProxy::DOLocalRotateQuaternion(SceneObject* t, Quaternion v, float d, CompleteCall f) {
  return done(Tweens::localRotateTo(t, v, d), std::move(f));
}
// The vector carries a separate end scale for each axis.
Tweener TweenProxy::DOScale(SceneObject* t, Vec3 v, float d, CompleteCall f) {
  return done(Tweens::scaleTo(t, v, d), std::move(f));
}
// The plain number goes straight to the library's own scaleTo overload, unlike the shake
// operations, where the number is first widened to a vector by all().
Tweener TweenProxy::DOScale(SceneObject* t, float v, float d, CompleteCall f) {
  return done(Tweens::scaleTo(t, v, d), std::move(f));
}
// As with the moves, one axis and one number are sent. A caller that wants the same scale on all
// three axes should use the DOScale overload that takes a number rather than three of these.
Tweener TweenProxy::DOScaleX(SceneObject* t, float v, float d, CompleteCall f) {
  return done(Tweens::scaleAxisTo(t, Axis::X, v, d), std::move(f));
}
Tweener TweenProxy::DOScaleY(SceneObject* t, float v, float d, CompleteCall f) {
  return done(Tweens::scaleAxisTo(t, Axis::Y, v, d), std::move(f));
}
Tweener TweenProxy::DOScaleZ(SceneObject* t, float v, float d, CompleteCall f) {
  return done(Tweens::scaleAxisTo(t, Axis::Z, v, d), std::move(f));
}
// The punch vector is not an end value: the object swings out by it and comes back, so p is a
// displacement from where it started. Vibrato and elasticity are passed on untouched.
Tweener TweenProxy::DOPunchPosition(SceneObject* t, Vec3 p, float d, int vibrato, float elasticity, bool snap,
                                    CompleteCall f) {
  return done(Tweens::punchPosition(t, p, d, vibrato, elasticity, snap), std::move(f));
}
// Here the punch vector is in angles, and there is no snapping argument to pass.
Tweener TweenProxy::DOPunchRotation(SceneObject* t, Vec3 p, float d, int vibrato, float elasticity, CompleteCall f) {
  return done(Tweens::punchRotation(t, p, d, vibrato, elasticity), std::move(f));
}
Tweener TweenProxy::DOPunchScale(SceneObject* t, Vec3 p, float d, int vibrato, float elasticity, CompleteCall f) {
  return done(Tweens::punchScale(t, p, d, vibrato, elasticity), std::move(f));
}
// Duration comes before strength here, the reverse of the punch operations, where the vector comes
// first. With a number as strength both are floats, so exchanged arguments would still compile.
Tweener TweenProxy::DOShakePosition(SceneObject* t, float d, float s, int vibrato, float randomness, bool snap,
                                    bool fadeOut, CompleteCall f) {
  return done(Tweens::shakePosition(t, d, all(s), vibrato, randomness, snap, fadeOut), std::move(f));
}
// The strength already has one number per axis, so it skips all(): (1, 0, 0) asks for a shake on x
// alone.
Tweener TweenProxy::DOShakePosition(SceneObject* t, float d, Vec3 s, int vibrato, float randomness, bool snap,
                                    bool fadeOut, CompleteCall f) {
  return done(Tweens::shakePosition(t, d, s, vibrato, randomness, snap, fadeOut), std::move(f));
}
// Same conversion as the position shake: a strength of 10 is sent as (10, 10, 10). Rotation has no
// snapping argument, so fadeOut follows randomness directly.
Tweener TweenProxy::DOShakeRotation(SceneObject* t, float d, float s, int vibrato, float randomness, bool fadeOut,
                                    CompleteCall f) {
  return done(Tweens::shakeRotation(t, d, all(s), vibrato, randomness, fadeOut), std::move(f));
}
Tweener TweenProxy::DOShakeRotation(SceneObject* t, float d, Vec3 s, int vibrato, float randomness, bool fadeOut,
                                    CompleteCall f) {
  return done(Tweens::shakeRotation(t, d, s, vibrato, randomness, fadeOut), std::move(f));
}
// One number shakes the three scale axes with equal strength; the overload below takes a strength
// for each axis.
Tweener TweenProxy::DOShakeScale(SceneObject* t, float d, float s, int vibrato, float randomness, bool fadeOut,
                                 CompleteCall f) {
  return done(Tweens::shakeScale(t, d, all(s), vibrato, randomness, fadeOut), std::move(f));
}
Tweener TweenProxy::DOShakeScale(SceneObject* t, float d, Vec3 s, int vibrato, float randomness, bool fadeOut,
                                 CompleteCall f) {
  return done(Tweens::shakeScale(t, d, s, vibrato, randomness, fadeOut), std::move(f));
}
// Calls moveBy instead of moveTo, so v is an offset and not a destination. An object at x = 2
// given x = 3 is asked to travel to 5, and because offsets add up, another such tween of -1
// running alongside leaves the two with a joint change of +2.
Tweener TweenProxy::DOBlendableMoveBy(SceneObject* t, Vec3 v, float d, bool snap, CompleteCall f) {
  return done(Tweens::moveBy(t, v, d, snap), std::move(f));
}
Tweener TweenProxy::DOBlendableLocalMoveBy(SceneObject* t, Vec3 v, float d, bool snap, CompleteCall f) {
  return done(Tweens::localMoveBy(t, v, d, snap), std::move(f));
}
// The angles are added on top of the present world rotation; passing an absolute angle would turn
// the object too far unless it started at zero.
Tweener TweenProxy::DOBlendableRotateBy(SceneObject* t, Vec3 v, float d, RotateMode mode, CompleteCall f) {
  return done(Tweens::rotateBy(t, v, d, mode), std::move(f));
}
Tweener TweenProxy::DOBlendableLocalRotateBy(SceneObject* t, Vec3 v, float d, RotateMode mode, CompleteCall f) {
  return done(Tweens::localRotateBy(t, v, d, mode), std::move(f));
}
// The vector is added to the scale, not multiplied: a scale of 1 with a value of 0.5 heads for
// 1.5, and a value of 1 heads for 2 rather than staying put.
Tweener TweenProxy::DOBlendableScaleBy(SceneObject* t, Vec3 v, float d, CompleteCall f) {
  return done(Tweens::scaleBy(t, v, d), std::move(f));
}

// ---- cameras ----------------------------------------------------------------------------

Tweener TweenProxy::DOAspect(Camera* t, float v, float d, CompleteCall f) {
  return done(Tweens::aspectTo(t, v, d), std::move(f));
}
Tweener TweenProxy::DOFarClipPlane(Camera* t, float v, float d, CompleteCall f) {
  return done(Tweens::farClipPlaneTo(t, v, d), std::move(f));
}
Tweener TweenProxy::DONearClipPlane(Camera* t, float v, float d, CompleteCall f) {
  return done(Tweens::nearClipPlaneTo(t, v, d), std::move(f));
}
Tweener TweenProxy::DOFieldOfView(Camera* t, float v, float d, CompleteCall f) {
  return done(Tweens::fieldOfViewTo(t, v, d), std::move(f));
}
// Concerns the size used by an orthographic camera; DOFieldOfView is the matching operation for a
// perspective one.
Tweener TweenProxy::DOOrthoSize(Camera* t, float v, float d, CompleteCall f) {
  return done(Tweens::orthographicSizeTo(t, v, d), std::move(f));
}
// For a camera the colour is its background. The Material overloads with the same name change a
// material property instead, and the type of the target decides between them.
Tweener TweenProxy::DOColor(Camera* t, Color v, float d, CompleteCall f) {
  return done(Tweens::backgroundColorTo(t, v, d), std::move(f));
}
// The rectangle is in pixels; DORect takes the same Rect type in fractions of the screen, so
// mixing up the two compiles but gives a very different view.
Tweener TweenProxy::DOPixelRect(Camera* t, Rect v, float d, CompleteCall f) {
  return done(Tweens::pixelRectTo(t, v, d), std::move(f));
}
Tweener TweenProxy::DORect(Camera* t, Rect v, float d, CompleteCall f) {
  return done(Tweens::rectTo(t, v, d), std::move(f));
}
// The camera has no position of its own to shake, so objectOf supplies its scene object. Scripts
// are offered no snapping choice for cameras: the literal false fills that place, just before
// fadeOut, and both are bools, so their order matters.
Tweener TweenProxy::DOShakePosition(Camera* t, float d, float s, int vibrato, float randomness, bool fadeOut,
                                    CompleteCall f) {
  return done(Tweens::shakePosition(objectOf(t), d, all(s), vibrato, randomness, false, fadeOut), std::move(f));
}
Tweener TweenProxy::DOShakePosition(Camera* t, float d, Vec3 s, int vibrato, float randomness, bool fadeOut,
                                    CompleteCall f) {
  return done(Tweens::shakePosition(objectOf(t), d, s, vibrato, randomness, false, fadeOut), std::move(f));
}
// Also works on the camera's scene object. There is no fixed argument this time, because
// shakeRotation takes no snapping flag.
Tweener TweenProxy::DOShakeRotation(Camera* t, float d, float s, int vibrato, float randomness, bool fadeOut,
                                    CompleteCall f) {
  return done(Tweens::shakeRotation(objectOf(t), d, all(s), vibrato, randomness, fadeOut), std::move(f));
}
Tweener TweenProxy::DOShakeRotation(Camera* t, float d, Vec3 s, int vibrato, float randomness, bool fadeOut,
                                    CompleteCall f) {
  return done(Tweens::shakeRotation(objectOf(t), d, s, vibrato, randomness, fadeOut), std::move(f));
}

// ---- materials --------------------------------------------------------------------------

Tweener TweenProxy::DOColor(Material* t, Color v, float d, CompleteCall f) {
  return done(Tweens::colorTo(t, v, d), std::move(f));
}
// The argument order changes on the way: callers give the property before the duration, the
// library takes it after. The same exchange happens in each material operation below that names a
// property.
Tweener TweenProxy::DOColor(Material* t, Color v, const std::string& p, float d, CompleteCall f) {
  return done(Tweens::colorTo(t, v, d, p), std::move(f));
}
// Uses blendColorTo in place of colorTo, the variant meant to combine with other colour tweens on
// the same material.
Tweener TweenProxy::DOBlendableColor(Material* t, Color v, float d, CompleteCall f) {
  return done(Tweens::blendColorTo(t, v, d), std::move(f));
}
Tweener TweenProxy::DOBlendableColor(Material* t, Color v, const std::string& p, float d, CompleteCall f) {
  return done(Tweens::blendColorTo(t, v, d, p), std::move(f));
}
// Only the alpha is given an end value, so a single number is enough; the material's red, green
// and blue are not part of the request.
Tweener TweenProxy::DOFade(Material* t, float v, float d, CompleteCall f) {
  return done(Tweens::fadeTo(t, v, d), std::move(f));
}
Tweener TweenProxy::DOFade(Material* t, float v, const std::string& p, float d, CompleteCall f) {
  return done(Tweens::fadeTo(t, v, d, p), std::move(f));
}
// There is no shorter overload without the name, since a number property has no default here.
Tweener TweenProxy::DOFloat(Material* t, float v, const std::string& p, float d, CompleteCall f) {
  return done(Tweens::floatTo(t, v, d, p), std::move(f));
}
Tweener TweenProxy::DOOffset(Material* t, Vec2 v, float d, CompleteCall f) {
  return done(Tweens::offsetTo(t, v, d), std::move(f));
}
Tweener TweenProxy::DOOffset(Material* t, Vec2 v, const std::string& p, float d, CompleteCall f) {
  return done(Tweens::offsetTo(t, v, d, p), std::move(f));
}
Tweener TweenProxy::DOTiling(Material* t, Vec2 v, float d, CompleteCall f) {
  return done(Tweens::tilingTo(t, v, d), std::move(f));
}
Tweener TweenProxy::DOTiling(Material* t, Vec2 v, const std::string& p, float d, CompleteCall f) {
  return done(Tweens::tilingTo(t, v, d, p), std::move(f));
}
// As with DOFloat the property must be named, and the duration moves ahead of it in the library
// call.
Tweener TweenProxy::DOVector(Material* t, Vec4 v, const std::string& p, float d, CompleteCall f) {
  return done(Tweens::vectorTo(t, v, d, p), std::move(f));
}

// ---- audio sources ----------------------------------------------------------------------

Tweener TweenProxy::DOFade(AudioSource* t, float v, float d, CompleteCall f) {
  return done(Tweens::volumeTo(t, v, d), std::move(f));
}
Tweener TweenProxy::DOPitch(AudioSource* t, float v, float d, CompleteCall f) {
  return done(Tweens::pitchTo(t, v, d), std::move(f));
}

}  // namespace shell
