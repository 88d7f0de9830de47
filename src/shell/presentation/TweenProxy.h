/*
 * Declares static functions only, with no data members, so nothing about a running tween is
 * remembered here: a caller that wants to stop or adjust one later has to keep the returned
 * pointer. Overloads are told apart by the type of the target, by a vector or a single number as
 * value, and by an optional property name placed before the duration. The script registration
 * lists these signatures again, type by type, so a change to a parameter list has to be made there
 * as well as in the definitions.
 */
#pragma once
// The scripts' one entry point to the tween library (engine/motion): each operation starts a
// tween of one property of one target, attaches the optional completion function and returns
// the tween, on which scripts chain the library's own settings. Every operation takes the
// target first and the completion function last.
//
// The transform of a scene object is the scene object itself here. Rigid bodies, lights, line
// renderers and trail renderers do not exist on this platform, so their operations are not
// provided.

#include <functional>
#include <string>

#include "engine/assets/Camera.h"
#include "engine/assets/Material.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/media/AudioSource.h"
#include "engine/motion/Tween.h"

namespace shell {

// The aliases shorten the declarations and give the definitions and the script registration one
// set of type names. None of the operations has default arguments, so a C++ caller with nothing to
// run on completion must still pass an empty function, for example {}. A bare nullptr as target
// can be ambiguous where a name is shared, as DOFade is by materials and audio sources.
class TweenProxy {
 public:
  using Tweener = engine::motion::TweenPtr;
  using CompleteCall = std::function<void()>;
  using RotateMode = engine::motion::RotateMode;
  using SceneObject = engine::SceneObject;
  using Camera = engine::Camera;
  using Material = engine::Material;
  using AudioSource = engine::AudioSource;
  using Vec2 = engine::Vec2;
  using Vec3 = engine::Vec3;
  using Vec4 = engine::Vec4;
  using Quaternion = engine::Quaternion;
  using Color = engine::Color;
  using Rect = engine::Rect;

  // Without a function the tween is returned unchanged. Otherwise its completion callback calls
  // `onComplate` once with no arguments and then lets go of it, so a later completion (after a
  // restart) calls nothing.
  static Tweener SetCompleteCall(Tweener tweener, CompleteCall onComplate);

  // The world position, not snapped.
  static Tweener DoMove(SceneObject* target, Vec3 pos, float duration, CompleteCall onComplate);

  // ---- transforms ----------------------------------------------------------------------
  static Tweener DOMove(SceneObject* target, Vec3 endValue, float duration, bool snapping, CompleteCall onComplate);
  // The end value is read in local coordinates, unlike that of DOMove.
  static Tweener DOLocalMove(SceneObject* target, Vec3 endValue, float duration, bool snapping, CompleteCall onComplate);
  // The single-axis moves take one number for the named world axis; the other two coordinates get
  // no end value.
  static Tweener DOMoveX(SceneObject* target, float endValue, float duration, bool snapping, CompleteCall onComplate);
  static Tweener DOMoveY(SceneObject* target, float endValue, float duration, bool snapping, CompleteCall onComplate);
  static Tweener DOMoveZ(SceneObject* target, float endValue, float duration, bool snapping, CompleteCall onComplate);
  // Like DOMoveX, but the number is a local coordinate.
  static Tweener DOLocalMoveX(SceneObject* target, float endValue, float duration, bool snapping,
                              CompleteCall onComplate);
  static Tweener DOLocalMoveY(SceneObject* target, float endValue, float duration, bool snapping,
                              CompleteCall onComplate);
  static Tweener DOLocalMoveZ(SceneObject* target, float endValue, float duration, bool snapping,
                              CompleteCall onComplate);
  // Takes Euler angles as a vector, with the mode saying how the library should turn towards them.
  static Tweener DORotate(SceneObject* target, Vec3 endValue, float duration, RotateMode mode, CompleteCall onComplate);
  // Local counterpart of DORotate, with the same Euler angles and mode.
  static Tweener DOLocalRotate(SceneObject* target, Vec3 endValue, float duration, RotateMode mode,
                               CompleteCall onComplate);
  // Takes the target orientation as a quaternion and therefore has no mode parameter.
  static Tweener DORotateQuaternion(SceneObject* target, Quaternion endValue, float duration, CompleteCall onComplate);
  static Tweener DOLocalRotateQuaternion(SceneObject* target, Quaternion endValue, float duration, CompleteCall onComplate);
  // Gives each axis its own end scale; (1, 2, 1) stretches the object along y.
  static Tweener DOScale(SceneObject* target, Vec3 endValue, float duration, CompleteCall onComplate);
  // One number for all axes: 2 asks for the same result as the vector (2, 2, 2).
  static Tweener DOScale(SceneObject* target, float endValue, float duration, CompleteCall onComplate);
  // Scales one axis and gives no end value for the other two.
  static Tweener DOScaleX(SceneObject* target, float endValue, float duration, CompleteCall onComplate);
  static Tweener DOScaleY(SceneObject* target, float endValue, float duration, CompleteCall onComplate);
  static Tweener DOScaleZ(SceneObject* target, float endValue, float duration, CompleteCall onComplate);
  // The vector says how far and in which direction to push, and the object returns to its start;
  // it is not a position to arrive at. It comes before the duration, whereas in the shakes the
  // duration comes first.
  static Tweener DOPunchPosition(SceneObject* target, Vec3 punch, float duration, int vibrato, float elasticity,
                                 bool snapping, CompleteCall onComplate);
  // The push is in Euler angles and, like the position punch, returns to the start.
  static Tweener DOPunchRotation(SceneObject* target, Vec3 punch, float duration, int vibrato, float elasticity,
                                 CompleteCall onComplate);
  // The push is an amount of scale: starting from 1, a punch of 0.2 swings about 1 and settles
  // there again.
  static Tweener DOPunchScale(SceneObject* target, Vec3 punch, float duration, int vibrato, float elasticity,
                              CompleteCall onComplate);
  // A number as strength shakes every axis by that much.
  static Tweener DOShakePosition(SceneObject* target, float duration, float strength, int vibrato, float randomness,
                                 bool snapping, bool fadeOut, CompleteCall onComplate);
  // Strength for each axis on its own; a zero component asks for no shake on that axis.
  static Tweener DOShakePosition(SceneObject* target, float duration, Vec3 strength, int vibrato, float randomness,
                                 bool snapping, bool fadeOut, CompleteCall onComplate);
  // The two numbers after the target are duration and then strength. Both are floats, so the
  // compiler cannot catch them in the wrong order.
  static Tweener DOShakeRotation(SceneObject* target, float duration, float strength, int vibrato, float randomness,
                                 bool fadeOut, CompleteCall onComplate);
  static Tweener DOShakeRotation(SceneObject* target, float duration, Vec3 strength, int vibrato, float randomness,
                                 bool fadeOut, CompleteCall onComplate);
  // No snapping flag here, so the single bool is fadeOut.
  static Tweener DOShakeScale(SceneObject* target, float duration, float strength, int vibrato, float randomness,
                              bool fadeOut, CompleteCall onComplate);
  static Tweener DOShakeScale(SceneObject* target, float duration, Vec3 strength, int vibrato, float randomness,
                              bool fadeOut, CompleteCall onComplate);
  // The value is an offset added to the position, not a destination, and tweens of this kind can
  // overlap on one object with their offsets adding up.
  static Tweener DOBlendableMoveBy(SceneObject* target, Vec3 byValue, float duration, bool snapping,
                                   CompleteCall onComplate);
  // The offset is applied to the local position.
  static Tweener DOBlendableLocalMoveBy(SceneObject* target, Vec3 byValue, float duration, bool snapping,
                                        CompleteCall onComplate);
  // The angles are a further turn on top of the current rotation: 90 on y means a quarter turn
  // more, whatever the object faces now.
  static Tweener DOBlendableRotateBy(SceneObject* target, Vec3 byValue, float duration, RotateMode mode,
                                     CompleteCall onComplate);
  static Tweener DOBlendableLocalRotateBy(SceneObject* target, Vec3 byValue, float duration, RotateMode mode,
                                          CompleteCall onComplate);
  // The value is added to the scale, so 0 on an axis leaves that axis unchanged.
  static Tweener DOBlendableScaleBy(SceneObject* target, Vec3 byValue, float duration, CompleteCall onComplate);

  // ---- cameras -------------------------------------------------------------------------
  static Tweener DOAspect(Camera* target, float endValue, float duration, CompleteCall onComplate);
  // Takes a distance from the camera, as does the near plane below; each plane is tweened on its
  // own, so a caller moving both must keep near below far throughout.
  static Tweener DOFarClipPlane(Camera* target, float endValue, float duration, CompleteCall onComplate);
  static Tweener DONearClipPlane(Camera* target, float endValue, float duration, CompleteCall onComplate);
  static Tweener DOFieldOfView(Camera* target, float endValue, float duration, CompleteCall onComplate);
  static Tweener DOOrthoSize(Camera* target, float endValue, float duration, CompleteCall onComplate);
  // Tweens the background colour of the camera.
  static Tweener DOColor(Camera* target, Color endValue, float duration, CompleteCall onComplate);
  // Pixels here, fractions from 0 to 1 of the screen in DORect; both use the same Rect type.
  static Tweener DOPixelRect(Camera* target, Rect endValue, float duration, CompleteCall onComplate);
  static Tweener DORect(Camera* target, Rect endValue, float duration, CompleteCall onComplate);
  // The camera's scene object is shaken.
  static Tweener DOShakePosition(Camera* target, float duration, float strength, int vibrato, float randomness,
                                 bool fadeOut, CompleteCall onComplate);
  // Unlike the scene object version there is no snapping parameter: the camera shakes are never
  // snapped.
  static Tweener DOShakePosition(Camera* target, float duration, Vec3 strength, int vibrato, float randomness,
                                 bool fadeOut, CompleteCall onComplate);
  static Tweener DOShakeRotation(Camera* target, float duration, float strength, int vibrato, float randomness,
                                 bool fadeOut, CompleteCall onComplate);
  static Tweener DOShakeRotation(Camera* target, float duration, Vec3 strength, int vibrato, float randomness,
                                 bool fadeOut, CompleteCall onComplate);

  // ---- materials (without a property name: "_Color" for colours and alpha, "_MainTex" for
  // offset and tiling) -------------------------------------------------------------------
  static Tweener DOColor(Material* target, Color endValue, float duration, CompleteCall onComplate);
  // The property name stands between the value and the duration, and its presence is what selects
  // this overload.
  static Tweener DOColor(Material* target, Color endValue, const std::string& property, float duration,
                         CompleteCall onComplate);
  // Blends towards the colour so that several colour tweens can act on one material together.
  static Tweener DOBlendableColor(Material* target, Color endValue, float duration, CompleteCall onComplate);
  static Tweener DOBlendableColor(Material* target, Color endValue, const std::string& property, float duration,
                                  CompleteCall onComplate);
  // The number is an end alpha, where 0 is fully transparent and 1 fully opaque.
  static Tweener DOFade(Material* target, float endValue, float duration, CompleteCall onComplate);
  static Tweener DOFade(Material* target, float endValue, const std::string& property, float duration,
                        CompleteCall onComplate);
  // The property name is required; no overload supplies a default for number properties.
  static Tweener DOFloat(Material* target, float endValue, const std::string& property, float duration,
                         CompleteCall onComplate);
  // Offset and tiling take two components, one for each texture direction.
  static Tweener DOOffset(Material* target, Vec2 endValue, float duration, CompleteCall onComplate);
  static Tweener DOOffset(Material* target, Vec2 endValue, const std::string& property, float duration,
                          CompleteCall onComplate);
  static Tweener DOTiling(Material* target, Vec2 endValue, float duration, CompleteCall onComplate);
  static Tweener DOTiling(Material* target, Vec2 endValue, const std::string& property, float duration,
                          CompleteCall onComplate);
  // Also requires the property name, like DOFloat.
  static Tweener DOVector(Material* target, Vec4 endValue, const std::string& property, float duration,
                          CompleteCall onComplate);

  // ---- audio sources -------------------------------------------------------------------
  static Tweener DOFade(AudioSource* target, float endValue, float duration, CompleteCall onComplate);
  // Changes the playback pitch; on an audio source the volume is handled by DOFade.
  static Tweener DOPitch(AudioSource* target, float endValue, float duration, CompleteCall onComplate);
};

}  // namespace shell
