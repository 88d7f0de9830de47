// TweenProxy for scripts: every operation under its own name; overloads by target kind and by
// the optional material property name. The last argument, a function or nil, is called once
// when the tween completes; scripts may leave it out, and a `snapping` just before it (false,
// the tween library's default).

#include "engine/lua/Publish.h"
#include "shell/presentation/TweenProxy.h"

namespace shell {

// Binds the static functions of TweenProxy to script names, one entry per C++ overload. Where a
// name has several overloads, its address alone is ambiguous, so select picks one by its exact
// signature; a signature changed in TweenProxy has to be changed here as well. The aliases below
// only keep those signatures short. Entries sharing a name are told apart by their arguments:
// DOFade has a Material and an AudioSource form, and DOShakePosition has SceneObject and Camera
// forms, of which only the SceneObject ones take snapping. Overloads of one name repeat the same
// help text, so edit all the copies together.
void publishTweenProxy(engine::lua::Publisher& lua) {
  using engine::lua::select;
  using P = TweenProxy;
  using Tweener = P::Tweener;
  using CompleteCall = P::CompleteCall;
  using RotateMode = P::RotateMode;
  using SceneObject = P::SceneObject;
  using Camera = P::Camera;
  using Material = P::Material;
  using AudioSource = P::AudioSource;
  using Vec2 = P::Vec2;
  using Vec3 = P::Vec3;
  using Vec4 = P::Vec4;
  using Quaternion = P::Quaternion;
  using Color = P::Color;
  using Rect = P::Rect;
  // The order of names in each list is the order of the C++ parameters, and a trailing "?" marks
  // one that scripts may leave out. In the material overloads the property name comes before the
  // duration, so the third argument decides: DOFade(mat, 0, 0.5) fades _Color over 0.5, while
  // DOFade(mat, 0, "_Tint", 0.5) fades _Tint. DOFloat and DOVector have no form without a
  // property. In DOShakePosition snapping has no "?", because the required fadeOut follows it.
  // DoMove and DOMove are separate entries that differ in case: only DOMove accepts snapping.
  lua.publish<TweenProxy>("TweenProxy", "Starts tweens of engine objects for scripts and returns them.")
      .staticMethod("SetCompleteCall", &P::SetCompleteCall,
                    "Sets the tween's completion to call the function once, then let it go; nil leaves it.",
                    {"tweener", "onComplate?"})
      .staticMethod("DoMove", select<Tweener(SceneObject*, Vec3, float, CompleteCall)>(&P::DoMove),
                    "Moves the world position to pos, not snapped.", {"target", "pos", "duration", "onComplate?"})
      .staticMethod("DOMove", select<Tweener(SceneObject*, Vec3, float, bool, CompleteCall)>(&P::DOMove),
                    "Moves the world position.", {"target", "endValue", "duration", "snapping?", "onComplate?"})
      .staticMethod("DOLocalMove", select<Tweener(SceneObject*, Vec3, float, bool, CompleteCall)>(&P::DOLocalMove),
                    "Moves the local position.", {"target", "endValue", "duration", "snapping?", "onComplate?"})
      .staticMethod("DOMoveX", select<Tweener(SceneObject*, float, float, bool, CompleteCall)>(&P::DOMoveX),
                    "Moves the world x.", {"target", "endValue", "duration", "snapping?", "onComplate?"})
      .staticMethod("DOMoveY", select<Tweener(SceneObject*, float, float, bool, CompleteCall)>(&P::DOMoveY),
                    "Moves the world y.", {"target", "endValue", "duration", "snapping?", "onComplate?"})
      .staticMethod("DOMoveZ", select<Tweener(SceneObject*, float, float, bool, CompleteCall)>(&P::DOMoveZ),
                    "Moves the world z.", {"target", "endValue", "duration", "snapping?", "onComplate?"})
      .staticMethod("DOLocalMoveX", select<Tweener(SceneObject*, float, float, bool, CompleteCall)>(&P::DOLocalMoveX),
                    "Moves the local x.", {"target", "endValue", "duration", "snapping?", "onComplate?"})
      .staticMethod("DOLocalMoveY", select<Tweener(SceneObject*, float, float, bool, CompleteCall)>(&P::DOLocalMoveY),
                    "Moves the local y.", {"target", "endValue", "duration", "snapping?", "onComplate?"})
      .staticMethod("DOLocalMoveZ", select<Tweener(SceneObject*, float, float, bool, CompleteCall)>(&P::DOLocalMoveZ),
                    "Moves the local z.", {"target", "endValue", "duration", "snapping?", "onComplate?"})
      .staticMethod("DORotate", select<Tweener(SceneObject*, Vec3, float, RotateMode, CompleteCall)>(&P::DORotate),
                    "Turns the world rotation to Euler angles in a RotateMode.",
                    {"target", "endValue", "duration", "mode", "onComplate?"})
      .staticMethod("DOLocalRotate", select<Tweener(SceneObject*, Vec3, float, RotateMode, CompleteCall)>(&P::DOLocalRotate),
                    "Turns the local rotation to Euler angles in a RotateMode.",
                    {"target", "endValue", "duration", "mode", "onComplate?"})
      .staticMethod("DORotateQuaternion", select<Tweener(SceneObject*, Quaternion, float, CompleteCall)>(&P::DORotateQuaternion),
                    "Turns the world rotation to a quaternion.", {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOLocalRotateQuaternion", select<Tweener(SceneObject*, Quaternion, float, CompleteCall)>(&P::DOLocalRotateQuaternion),
                    "Turns the local rotation to a quaternion.", {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOScale", select<Tweener(SceneObject*, Vec3, float, CompleteCall)>(&P::DOScale),
                    "Scales to a vector or to one number on every axis.",
                    {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOScale", select<Tweener(SceneObject*, float, float, CompleteCall)>(&P::DOScale),
                    "Scales to a vector or to one number on every axis.",
                    {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOScaleX", select<Tweener(SceneObject*, float, float, CompleteCall)>(&P::DOScaleX),
                    "Scales x.", {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOScaleY", select<Tweener(SceneObject*, float, float, CompleteCall)>(&P::DOScaleY),
                    "Scales y.", {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOScaleZ", select<Tweener(SceneObject*, float, float, CompleteCall)>(&P::DOScaleZ),
                    "Scales z.", {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOPunchPosition", select<Tweener(SceneObject*, Vec3, float, int, float, bool, CompleteCall)>(&P::DOPunchPosition),
                    "Punches the local position and swings back.",
                    {"target", "punch", "duration", "vibrato", "elasticity", "snapping?", "onComplate?"})
      .staticMethod("DOPunchRotation", select<Tweener(SceneObject*, Vec3, float, int, float, CompleteCall)>(&P::DOPunchRotation),
                    "Punches the local angles and swings back.",
                    {"target", "punch", "duration", "vibrato", "elasticity", "onComplate?"})
      .staticMethod("DOPunchScale", select<Tweener(SceneObject*, Vec3, float, int, float, CompleteCall)>(&P::DOPunchScale),
                    "Punches the scale and swings back.",
                    {"target", "punch", "duration", "vibrato", "elasticity", "onComplate?"})
      .staticMethod("DOShakePosition", select<Tweener(SceneObject*, float, float, int, float, bool, bool, CompleteCall)>(&P::DOShakePosition),
                    "Shakes the position and ends where it began.",
                    {"target", "duration", "strength", "vibrato", "randomness", "snapping", "fadeOut", "onComplate?"})
      .staticMethod("DOShakePosition", select<Tweener(SceneObject*, float, Vec3, int, float, bool, bool, CompleteCall)>(&P::DOShakePosition),
                    "Shakes the position and ends where it began.",
                    {"target", "duration", "strength", "vibrato", "randomness", "snapping", "fadeOut", "onComplate?"})
      .staticMethod("DOShakeRotation", select<Tweener(SceneObject*, float, float, int, float, bool, CompleteCall)>(&P::DOShakeRotation),
                    "Shakes the angles and ends where they began.",
                    {"target", "duration", "strength", "vibrato", "randomness", "fadeOut", "onComplate?"})
      .staticMethod("DOShakeRotation", select<Tweener(SceneObject*, float, Vec3, int, float, bool, CompleteCall)>(&P::DOShakeRotation),
                    "Shakes the angles and ends where they began.",
                    {"target", "duration", "strength", "vibrato", "randomness", "fadeOut", "onComplate?"})
      .staticMethod("DOShakeScale", select<Tweener(SceneObject*, float, float, int, float, bool, CompleteCall)>(&P::DOShakeScale),
                    "Shakes the scale and ends where it began.",
                    {"target", "duration", "strength", "vibrato", "randomness", "fadeOut", "onComplate?"})
      .staticMethod("DOShakeScale", select<Tweener(SceneObject*, float, Vec3, int, float, bool, CompleteCall)>(&P::DOShakeScale),
                    "Shakes the scale and ends where it began.",
                    {"target", "duration", "strength", "vibrato", "randomness", "fadeOut", "onComplate?"})
      .staticMethod("DOBlendableMoveBy", select<Tweener(SceneObject*, Vec3, float, bool, CompleteCall)>(&P::DOBlendableMoveBy),
                    "Adds an offset to the world position, blending with other such tweens.",
                    {"target", "byValue", "duration", "snapping?", "onComplate?"})
      .staticMethod("DOBlendableLocalMoveBy", select<Tweener(SceneObject*, Vec3, float, bool, CompleteCall)>(&P::DOBlendableLocalMoveBy),
                    "Adds an offset to the local position, blending.",
                    {"target", "byValue", "duration", "snapping?", "onComplate?"})
      .staticMethod("DOBlendableRotateBy", select<Tweener(SceneObject*, Vec3, float, RotateMode, CompleteCall)>(&P::DOBlendableRotateBy),
                    "Turns by Euler angles on top of the world rotation, blending.",
                    {"target", "byValue", "duration", "mode", "onComplate?"})
      .staticMethod("DOBlendableLocalRotateBy", select<Tweener(SceneObject*, Vec3, float, RotateMode, CompleteCall)>(&P::DOBlendableLocalRotateBy),
                    "Turns by Euler angles on top of the local rotation, blending.",
                    {"target", "byValue", "duration", "mode", "onComplate?"})
      .staticMethod("DOBlendableScaleBy", select<Tweener(SceneObject*, Vec3, float, CompleteCall)>(&P::DOBlendableScaleBy),
                    "Adds to the scale, blending.", {"target", "byValue", "duration", "onComplate?"})
      .staticMethod("DOAspect", select<Tweener(Camera*, float, float, CompleteCall)>(&P::DOAspect),
                    "The camera aspect.", {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOFarClipPlane", select<Tweener(Camera*, float, float, CompleteCall)>(&P::DOFarClipPlane),
                    "The camera far clip plane.", {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DONearClipPlane", select<Tweener(Camera*, float, float, CompleteCall)>(&P::DONearClipPlane),
                    "The camera near clip plane.", {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOFieldOfView", select<Tweener(Camera*, float, float, CompleteCall)>(&P::DOFieldOfView),
                    "The camera field of view.", {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOOrthoSize", select<Tweener(Camera*, float, float, CompleteCall)>(&P::DOOrthoSize),
                    "The camera orthographic size.", {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOColor", select<Tweener(Camera*, Color, float, CompleteCall)>(&P::DOColor),
                    "A camera background or material colour (_Color unless a property is named).",
                    {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOPixelRect", select<Tweener(Camera*, Rect, float, CompleteCall)>(&P::DOPixelRect),
                    "The camera rectangle in pixels.", {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DORect", select<Tweener(Camera*, Rect, float, CompleteCall)>(&P::DORect),
                    "The camera rectangle in 0..1 of the screen.", {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOShakePosition", select<Tweener(Camera*, float, float, int, float, bool, CompleteCall)>(&P::DOShakePosition),
                    "Shakes the position and ends where it began.",
                    {"target", "duration", "strength", "vibrato", "randomness", "fadeOut", "onComplate?"})
      .staticMethod("DOShakePosition", select<Tweener(Camera*, float, Vec3, int, float, bool, CompleteCall)>(&P::DOShakePosition),
                    "Shakes the position and ends where it began.",
                    {"target", "duration", "strength", "vibrato", "randomness", "fadeOut", "onComplate?"})
      .staticMethod("DOShakeRotation", select<Tweener(Camera*, float, float, int, float, bool, CompleteCall)>(&P::DOShakeRotation),
                    "Shakes the angles and ends where they began.",
                    {"target", "duration", "strength", "vibrato", "randomness", "fadeOut", "onComplate?"})
      .staticMethod("DOShakeRotation", select<Tweener(Camera*, float, Vec3, int, float, bool, CompleteCall)>(&P::DOShakeRotation),
                    "Shakes the angles and ends where they began.",
                    {"target", "duration", "strength", "vibrato", "randomness", "fadeOut", "onComplate?"})
      .staticMethod("DOColor", select<Tweener(Material*, Color, float, CompleteCall)>(&P::DOColor),
                    "A camera background or material colour (_Color unless a property is named).",
                    {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOColor", select<Tweener(Material*, Color, const std::string&, float, CompleteCall)>(&P::DOColor),
                    "A camera background or material colour (_Color unless a property is named).",
                    {"target", "endValue", "property", "duration", "onComplate?"})
      .staticMethod("DOBlendableColor", select<Tweener(Material*, Color, float, CompleteCall)>(&P::DOBlendableColor),
                    "Blends a material colour towards a colour (_Color unless named).",
                    {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOBlendableColor", select<Tweener(Material*, Color, const std::string&, float, CompleteCall)>(&P::DOBlendableColor),
                    "Blends a material colour towards a colour (_Color unless named).",
                    {"target", "endValue", "property", "duration", "onComplate?"})
      .staticMethod("DOFade", select<Tweener(Material*, float, float, CompleteCall)>(&P::DOFade),
                    "A material alpha (_Color unless named) or an audio source volume.",
                    {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOFade", select<Tweener(Material*, float, const std::string&, float, CompleteCall)>(&P::DOFade),
                    "A material alpha (_Color unless named) or an audio source volume.",
                    {"target", "endValue", "property", "duration", "onComplate?"})
      .staticMethod("DOFloat", select<Tweener(Material*, float, const std::string&, float, CompleteCall)>(&P::DOFloat),
                    "A material number property.", {"target", "endValue", "property", "duration", "onComplate?"})
      .staticMethod("DOOffset", select<Tweener(Material*, Vec2, float, CompleteCall)>(&P::DOOffset),
                    "A material texture offset (_MainTex unless named).",
                    {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOOffset", select<Tweener(Material*, Vec2, const std::string&, float, CompleteCall)>(&P::DOOffset),
                    "A material texture offset (_MainTex unless named).",
                    {"target", "endValue", "property", "duration", "onComplate?"})
      .staticMethod("DOTiling", select<Tweener(Material*, Vec2, float, CompleteCall)>(&P::DOTiling),
                    "A material texture tiling (_MainTex unless named).",
                    {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOTiling", select<Tweener(Material*, Vec2, const std::string&, float, CompleteCall)>(&P::DOTiling),
                    "A material texture tiling (_MainTex unless named).",
                    {"target", "endValue", "property", "duration", "onComplate?"})
      .staticMethod("DOVector", select<Tweener(Material*, Vec4, const std::string&, float, CompleteCall)>(&P::DOVector),
                    "A material vector property.", {"target", "endValue", "property", "duration", "onComplate?"})
      .staticMethod("DOFade", select<Tweener(AudioSource*, float, float, CompleteCall)>(&P::DOFade),
                    "A material alpha (_Color unless named) or an audio source volume.",
                    {"target", "endValue", "duration", "onComplate?"})
      .staticMethod("DOPitch", select<Tweener(AudioSource*, float, float, CompleteCall)>(&P::DOPitch),
                    "An audio source pitch.", {"target", "endValue", "duration", "onComplate?"});
}

}  // namespace shell
