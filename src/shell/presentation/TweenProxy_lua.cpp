// TweenProxy for scripts: every operation under its own name; overloads by target kind and by
// the optional material property name. The last argument, a function or nil, is called once
// when the tween completes.

#include "engine/lua/Publish.h"
#include "shell/presentation/TweenProxy.h"

namespace shell {

// Registers the operations with the script publisher. The local aliases repeat those of TweenProxy
// so that each signature below can be written as in the header. The address of an overloaded
// function is ambiguous by itself, so select is given the exact parameter list of the overload
// wanted; if a declaration changes and its entry here does not, the mismatch stops the build. A
// new operation stays unknown to scripts until it gets an entry in this chain.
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
  // A name with several overloads is registered once for each, with the same help text every time,
  // so an edit to that text belongs in all of its entries: DOColor has three, one for cameras and
  // two for materials. SetCompleteCall goes without select because it has a single signature.
  // DoMove and DOMove are separate names, as Lua is case-sensitive, and only the second takes the
  // snapping flag: a script passes target, position, duration, function to the first, and target,
  // position, duration, flag, function to the second.
  lua.publish<TweenProxy>("TweenProxy", "Starts tweens of engine objects for scripts and returns them.")
      .staticMethod("SetCompleteCall", &P::SetCompleteCall,
                    "Sets the tween's completion to call the function once, then let it go; nil leaves it.")
      .staticMethod("DoMove", select<Tweener(SceneObject*, Vec3, float, CompleteCall)>(&P::DoMove),
                    "Moves the world position to pos, not snapped.")
      .staticMethod("DOMove", select<Tweener(SceneObject*, Vec3, float, bool, CompleteCall)>(&P::DOMove),
                    "Moves the world position.")
      .staticMethod("DOLocalMove", select<Tweener(SceneObject*, Vec3, float, bool, CompleteCall)>(&P::DOLocalMove),
                    "Moves the local position.")
      .staticMethod("DOMoveX", select<Tweener(SceneObject*, float, float, bool, CompleteCall)>(&P::DOMoveX),
                    "Moves the world x.")
      .staticMethod("DOMoveY", select<Tweener(SceneObject*, float, float, bool, CompleteCall)>(&P::DOMoveY),
                    "Moves the world y.")
      .staticMethod("DOMoveZ", select<Tweener(SceneObject*, float, float, bool, CompleteCall)>(&P::DOMoveZ),
                    "Moves the world z.")
      .staticMethod("DOLocalMoveX", select<Tweener(SceneObject*, float, float, bool, CompleteCall)>(&P::DOLocalMoveX),
                    "Moves the local x.")
      .staticMethod("DOLocalMoveY", select<Tweener(SceneObject*, float, float, bool, CompleteCall)>(&P::DOLocalMoveY),
                    "Moves the local y.")
      .staticMethod("DOLocalMoveZ", select<Tweener(SceneObject*, float, float, bool, CompleteCall)>(&P::DOLocalMoveZ),
                    "Moves the local z.")
      .staticMethod("DORotate", select<Tweener(SceneObject*, Vec3, float, RotateMode, CompleteCall)>(&P::DORotate),
                    "Turns the world rotation to Euler angles in a RotateMode.")
      .staticMethod("DOLocalRotate", select<Tweener(SceneObject*, Vec3, float, RotateMode, CompleteCall)>(&P::DOLocalRotate),
                    "Turns the local rotation to Euler angles in a RotateMode.")
      .staticMethod("DORotateQuaternion", select<Tweener(SceneObject*, Quaternion, float, CompleteCall)>(&P::DORotateQuaternion),
                    "Turns the world rotation to a quaternion.")
      .staticMethod("DOLocalRotateQuaternion", select<Tweener(SceneObject*, Quaternion, float, CompleteCall)>(&P::DOLocalRotateQuaternion),
                    "Turns the local rotation to a quaternion.")
      .staticMethod("DOScale", select<Tweener(SceneObject*, Vec3, float, CompleteCall)>(&P::DOScale),
                    "Scales to a vector or to one number on every axis.")
      .staticMethod("DOScale", select<Tweener(SceneObject*, float, float, CompleteCall)>(&P::DOScale),
                    "Scales to a vector or to one number on every axis.")
      .staticMethod("DOScaleX", select<Tweener(SceneObject*, float, float, CompleteCall)>(&P::DOScaleX),
                    "Scales x.")
      .staticMethod("DOScaleY", select<Tweener(SceneObject*, float, float, CompleteCall)>(&P::DOScaleY),
                    "Scales y.")
      .staticMethod("DOScaleZ", select<Tweener(SceneObject*, float, float, CompleteCall)>(&P::DOScaleZ),
                    "Scales z.")
      .staticMethod("DOPunchPosition", select<Tweener(SceneObject*, Vec3, float, int, float, bool, CompleteCall)>(&P::DOPunchPosition),
                    "Punches the local position and swings back.")
      .staticMethod("DOPunchRotation", select<Tweener(SceneObject*, Vec3, float, int, float, CompleteCall)>(&P::DOPunchRotation),
                    "Punches the local angles and swings back.")
      .staticMethod("DOPunchScale", select<Tweener(SceneObject*, Vec3, float, int, float, CompleteCall)>(&P::DOPunchScale),
                    "Punches the scale and swings back.")
      .staticMethod("DOShakePosition", select<Tweener(SceneObject*, float, float, int, float, bool, bool, CompleteCall)>(&P::DOShakePosition),
                    "Shakes the position and ends where it began.")
      .staticMethod("DOShakePosition", select<Tweener(SceneObject*, float, Vec3, int, float, bool, bool, CompleteCall)>(&P::DOShakePosition),
                    "Shakes the position and ends where it began.")
      .staticMethod("DOShakeRotation", select<Tweener(SceneObject*, float, float, int, float, bool, CompleteCall)>(&P::DOShakeRotation),
                    "Shakes the angles and ends where they began.")
      .staticMethod("DOShakeRotation", select<Tweener(SceneObject*, float, Vec3, int, float, bool, CompleteCall)>(&P::DOShakeRotation),
                    "Shakes the angles and ends where they began.")
      .staticMethod("DOShakeScale", select<Tweener(SceneObject*, float, float, int, float, bool, CompleteCall)>(&P::DOShakeScale),
                    "Shakes the scale and ends where it began.")
      .staticMethod("DOShakeScale", select<Tweener(SceneObject*, float, Vec3, int, float, bool, CompleteCall)>(&P::DOShakeScale),
                    "Shakes the scale and ends where it began.")
      .staticMethod("DOBlendableMoveBy", select<Tweener(SceneObject*, Vec3, float, bool, CompleteCall)>(&P::DOBlendableMoveBy),
                    "Adds an offset to the world position, blending with other such tweens.")
      .staticMethod("DOBlendableLocalMoveBy", select<Tweener(SceneObject*, Vec3, float, bool, CompleteCall)>(&P::DOBlendableLocalMoveBy),
                    "Adds an offset to the local position, blending.")
      .staticMethod("DOBlendableRotateBy", select<Tweener(SceneObject*, Vec3, float, RotateMode, CompleteCall)>(&P::DOBlendableRotateBy),
                    "Turns by Euler angles on top of the world rotation, blending.")
      .staticMethod("DOBlendableLocalRotateBy", select<Tweener(SceneObject*, Vec3, float, RotateMode, CompleteCall)>(&P::DOBlendableLocalRotateBy),
                    "Turns by Euler angles on top of the local rotation, blending.")
      .staticMethod("DOBlendableScaleBy", select<Tweener(SceneObject*, Vec3, float, CompleteCall)>(&P::DOBlendableScaleBy),
                    "Adds to the scale, blending.")
      .staticMethod("DOAspect", select<Tweener(Camera*, float, float, CompleteCall)>(&P::DOAspect),
                    "The camera aspect.")
      .staticMethod("DOFarClipPlane", select<Tweener(Camera*, float, float, CompleteCall)>(&P::DOFarClipPlane),
                    "The camera far clip plane.")
      .staticMethod("DONearClipPlane", select<Tweener(Camera*, float, float, CompleteCall)>(&P::DONearClipPlane),
                    "The camera near clip plane.")
      .staticMethod("DOFieldOfView", select<Tweener(Camera*, float, float, CompleteCall)>(&P::DOFieldOfView),
                    "The camera field of view.")
      .staticMethod("DOOrthoSize", select<Tweener(Camera*, float, float, CompleteCall)>(&P::DOOrthoSize),
                    "The camera orthographic size.")
      .staticMethod("DOColor", select<Tweener(Camera*, Color, float, CompleteCall)>(&P::DOColor),
                    "A camera background or material colour (_Color unless a property is named).")
      .staticMethod("DOPixelRect", select<Tweener(Camera*, Rect, float, CompleteCall)>(&P::DOPixelRect),
                    "The camera rectangle in pixels.")
      .staticMethod("DORect", select<Tweener(Camera*, Rect, float, CompleteCall)>(&P::DORect),
                    "The camera rectangle in 0..1 of the screen.")
      .staticMethod("DOShakePosition", select<Tweener(Camera*, float, float, int, float, bool, CompleteCall)>(&P::DOShakePosition),
                    "Shakes the position and ends where it began.")
      .staticMethod("DOShakePosition", select<Tweener(Camera*, float, Vec3, int, float, bool, CompleteCall)>(&P::DOShakePosition),
                    "Shakes the position and ends where it began.")
      .staticMethod("DOShakeRotation", select<Tweener(Camera*, float, float, int, float, bool, CompleteCall)>(&P::DOShakeRotation),
                    "Shakes the angles and ends where they began.")
      .staticMethod("DOShakeRotation", select<Tweener(Camera*, float, Vec3, int, float, bool, CompleteCall)>(&P::DOShakeRotation),
                    "Shakes the angles and ends where they began.")
      .staticMethod("DOColor", select<Tweener(Material*, Color, float, CompleteCall)>(&P::DOColor),
                    "A camera background or material colour (_Color unless a property is named).")
      .staticMethod("DOColor", select<Tweener(Material*, Color, const std::string&, float, CompleteCall)>(&P::DOColor),
                    "A camera background or material colour (_Color unless a property is named).")
      .staticMethod("DOBlendableColor", select<Tweener(Material*, Color, float, CompleteCall)>(&P::DOBlendableColor),
                    "Blends a material colour towards a colour (_Color unless named).")
      .staticMethod("DOBlendableColor", select<Tweener(Material*, Color, const std::string&, float, CompleteCall)>(&P::DOBlendableColor),
                    "Blends a material colour towards a colour (_Color unless named).")
      .staticMethod("DOFade", select<Tweener(Material*, float, float, CompleteCall)>(&P::DOFade),
                    "A material alpha (_Color unless named) or an audio source volume.")
      .staticMethod("DOFade", select<Tweener(Material*, float, const std::string&, float, CompleteCall)>(&P::DOFade),
                    "A material alpha (_Color unless named) or an audio source volume.")
      .staticMethod("DOFloat", select<Tweener(Material*, float, const std::string&, float, CompleteCall)>(&P::DOFloat),
                    "A material number property.")
      .staticMethod("DOOffset", select<Tweener(Material*, Vec2, float, CompleteCall)>(&P::DOOffset),
                    "A material texture offset (_MainTex unless named).")
      .staticMethod("DOOffset", select<Tweener(Material*, Vec2, const std::string&, float, CompleteCall)>(&P::DOOffset),
                    "A material texture offset (_MainTex unless named).")
      .staticMethod("DOTiling", select<Tweener(Material*, Vec2, float, CompleteCall)>(&P::DOTiling),
                    "A material texture tiling (_MainTex unless named).")
      .staticMethod("DOTiling", select<Tweener(Material*, Vec2, const std::string&, float, CompleteCall)>(&P::DOTiling),
                    "A material texture tiling (_MainTex unless named).")
      .staticMethod("DOVector", select<Tweener(Material*, Vec4, const std::string&, float, CompleteCall)>(&P::DOVector),
                    "A material vector property.")
      .staticMethod("DOFade", select<Tweener(AudioSource*, float, float, CompleteCall)>(&P::DOFade),
                    "A material alpha (_Color unless named) or an audio source volume.")
      .staticMethod("DOPitch", select<Tweener(AudioSource*, float, float, CompleteCall)>(&P::DOPitch),
                    "An audio source pitch.");
}

}  // namespace shell
