// The scripts' tween entry point: every operation animates its target's property to the end
// value and attaches the completion function, which runs once and is then let go.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/motion/Rotation.h"
#include "engine/motion/TweenService.h"
#include "shell/presentation/TweenProxy.h"
#include "support/TestEngine.h"

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using shell::TweenProxy;
using testsupport::TestEngine;

namespace {

// Compares axis by axis with an absolute tolerance of 0.001, because a position, scale or angle
// that was computed in floats may miss its end by a rounding error. Angles are taken as plain
// numbers here, so 359.9999 is not near 0; where a whole turn may lie between two equal angles,
// sameAngles is the one to use.
bool near(Vec3 a, Vec3 b) { return std::fabs(a.x - b.x) < 1e-3 && std::fabs(a.y - b.y) < 1e-3 && std::fabs(a.z - b.z) < 1e-3; }
// The same turn of each axis (-20 and 340 alike).
bool sameAngles(Vec3 a, Vec3 b) {
  // Works on one axis. For -20 and 340 the difference is 360, fmod leaves 0, and 0 is below the
  // limit of 0.01 degrees.
  auto same = [](float u, float v) {
    // Whole turns drop out here, so d lies from 0 up to, but not including, 360.
    float d = std::fmod(std::fabs(u - v), 360.0f);
    // The shorter way round counts: 0 and 359.995 give d = 359.995, but 360 - d is only 0.005, so
    // they match. Without the min, two angles on either side of zero would look almost a full turn
    // apart.
    return std::min(d, 360.0f - d) < 1e-2f;
  };
  return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

// One target of each kind, on its own scene object.
struct Targets {
  // Builds the targets inside the given engine, which must outlive them: the struct keeps plain
  // pointers to scene objects and components and deletes none of them.
  explicit Targets(engine::Engine& e) {
    object = e.createObject("Target");
    // A start away from zero shows whether a one-axis operation leaves the other axes alone:
    // DOMoveX to 7 must end at {7, 1, 1}. The object is given no parent, so the same numbers serve
    // for its world position and its local position.
    object->transform().localPosition = {1, 1, 1};
    // This object's transform is not touched here, and the camera shakes are expected to bring it
    // back to a zero position and zero angles.
    cameraObject = e.createObject("Camera");
    camera = cameraObject->addComponent<engine::Camera>();
    source = cameraObject->addComponent<engine::AudioSource>();
  }
  engine::SceneObject* object;
  engine::SceneObject* cameraObject;
  engine::Camera* camera;
  engine::AudioSource* source;
  // The one target held by ownership. The operations get only material.get(), so a Targets has to
  // stay alive for as long as a tween may still write to its material.
  std::shared_ptr<engine::Material> material = std::make_shared<engine::Material>();
};

}  // namespace

// Driven by a table: each row starts one tween on its own targets, all rows then play through the
// same frames, and a last loop checks them one by one. A new operation needs only a new row,
// provided its tween lasts no longer than the frames that are run.
TEST(TweenProxy, EveryOperationReachesItsEndAndCallsItsFunctionOnce) {
  TestEngine t;
  // The two camera rectangle rows depend on this size. On 800 by 400, a pixel rect of 400 by 200
  // is the normalized {0, 0, 0.5, 0.5}, and the normalized {0.5, 0, 0.5, 1} is the pixel rect
  // {400, 0, 400, 400}. Another size would need other expected values in both rows.
  t->app().setScreenSize(800, 400);
  struct Op {
    // Shown in the failure trace, which is how overloads such as DOScale(vector) and
    // DOScale(number) are told apart.
    std::string name;
    // Starts the operation on the targets it is given and hands the completion function through,
    // returning the tween for the later checks.
    std::function<TweenProxy::Tweener(Targets&, TweenProxy::CompleteCall)> start;
    // Reads the property back from the target itself, not from the tween, so it proves that the
    // value was really written.
    std::function<bool(Targets&)> reached;
  };
  const Color red{1, 0, 0, 1};
  const auto fast = engine::motion::RotateMode::Fast;
  // Each row runs for 0.5 seconds, and its expected value follows from the fresh targets. Absolute
  // operations end at their argument. The "By" operations add to the start: {1, 1, 1} moved by {1,
  // 2, 3} gives {2, 3, 4}. Punches and shakes have no end value of their own and must come back to
  // where they began. Many camera, material and audio rows compare with == and not with a
  // tolerance, so the last step has to land exactly on the end value.
  const std::vector<Op> ops = {
      {"DoMove", [](Targets& x, auto f) { return TweenProxy::DoMove(x.object, {2, 3, 4}, 0.5f, f); },
       [](Targets& x) { return near(x.object->position(), {2, 3, 4}); }},
      {"DOMove", [](Targets& x, auto f) { return TweenProxy::DOMove(x.object, {2, 3, 4}, 0.5f, false, f); },
       [](Targets& x) { return near(x.object->position(), {2, 3, 4}); }},
      {"DOLocalMove", [](Targets& x, auto f) { return TweenProxy::DOLocalMove(x.object, {5, 0, 0}, 0.5f, true, f); },
       [](Targets& x) { return near(x.object->transform().localPosition, {5, 0, 0}); }},
      {"DOMoveX", [](Targets& x, auto f) { return TweenProxy::DOMoveX(x.object, 7, 0.5f, false, f); },
       [](Targets& x) { return near(x.object->position(), {7, 1, 1}); }},
      {"DOMoveY", [](Targets& x, auto f) { return TweenProxy::DOMoveY(x.object, 7, 0.5f, false, f); },
       [](Targets& x) { return near(x.object->position(), {1, 7, 1}); }},
      {"DOMoveZ", [](Targets& x, auto f) { return TweenProxy::DOMoveZ(x.object, 7, 0.5f, false, f); },
       [](Targets& x) { return near(x.object->position(), {1, 1, 7}); }},
      {"DOLocalMoveX", [](Targets& x, auto f) { return TweenProxy::DOLocalMoveX(x.object, -2, 0.5f, false, f); },
       [](Targets& x) { return near(x.object->transform().localPosition, {-2, 1, 1}); }},
      {"DOLocalMoveY", [](Targets& x, auto f) { return TweenProxy::DOLocalMoveY(x.object, -2, 0.5f, false, f); },
       [](Targets& x) { return near(x.object->transform().localPosition, {1, -2, 1}); }},
      {"DOLocalMoveZ", [](Targets& x, auto f) { return TweenProxy::DOLocalMoveZ(x.object, -2, 0.5f, false, f); },
       [](Targets& x) { return near(x.object->transform().localPosition, {1, 1, -2}); }},
      {"DORotate", [fast](Targets& x, auto f) { return TweenProxy::DORotate(x.object, {0, 0, 45}, 0.5f, fast, f); },
       [](Targets& x) { return near(x.object->transform().localEulerAngles, {0, 0, 45}); }},
      {"DOLocalRotate",
       [fast](Targets& x, auto f) { return TweenProxy::DOLocalRotate(x.object, {30, 0, 0}, 0.5f, fast, f); },
       [](Targets& x) { return near(x.object->transform().localEulerAngles, {30, 0, 0}); }},
      {"DORotateQuaternion",
       [](Targets& x, auto f) {
         // The rotation passes through a quaternion, so the angles read back may differ by a whole
         // turn from those put in; hence sameAngles in the check.
         return TweenProxy::DORotateQuaternion(x.object, engine::motion::quatFromEuler({0, 60, 0}), 0.5f, f);
       },
       [](Targets& x) { return sameAngles(x.object->transform().localEulerAngles, {0, 60, 0}); }},
      {"DOLocalRotateQuaternion",
       [](Targets& x, auto f) {
         // A negative angle is where this matters most: -20 may be read back as 340, which near
         // would reject.
         return TweenProxy::DOLocalRotateQuaternion(x.object, engine::motion::quatFromEuler({0, 0, -20}), 0.5f, f);
       },
       [](Targets& x) { return sameAngles(x.object->transform().localEulerAngles, {0, 0, -20}); }},
      {"DOScale(vector)", [](Targets& x, auto f) { return TweenProxy::DOScale(x.object, Vec3{2, 3, 4}, 0.5f, f); },
       [](Targets& x) { return near(x.object->transform().localScale, {2, 3, 4}); }},
      {"DOScale(number)", [](Targets& x, auto f) { return TweenProxy::DOScale(x.object, 3.0f, 0.5f, f); },
       [](Targets& x) { return near(x.object->transform().localScale, {3, 3, 3}); }},
      {"DOScaleX", [](Targets& x, auto f) { return TweenProxy::DOScaleX(x.object, 2, 0.5f, f); },
       [](Targets& x) { return near(x.object->transform().localScale, {2, 1, 1}); }},
      {"DOScaleY", [](Targets& x, auto f) { return TweenProxy::DOScaleY(x.object, 2, 0.5f, f); },
       [](Targets& x) { return near(x.object->transform().localScale, {1, 2, 1}); }},
      {"DOScaleZ", [](Targets& x, auto f) { return TweenProxy::DOScaleZ(x.object, 2, 0.5f, f); },
       [](Targets& x) { return near(x.object->transform().localScale, {1, 1, 2}); }},
      {"DOPunchPosition",
       [](Targets& x, auto f) { return TweenProxy::DOPunchPosition(x.object, {1, 0, 0}, 0.5f, 5, 1, false, f); },
       [](Targets& x) { return near(x.object->transform().localPosition, {1, 1, 1}); }},
      {"DOPunchRotation", [](Targets& x, auto f) { return TweenProxy::DOPunchRotation(x.object, {0, 0, 20}, 0.5f, 5, 1, f); },
       [](Targets& x) { return near(x.object->transform().localEulerAngles, {}); }},
      {"DOPunchScale", [](Targets& x, auto f) { return TweenProxy::DOPunchScale(x.object, {1, 1, 0}, 0.5f, 5, 1, f); },
       [](Targets& x) { return near(x.object->transform().localScale, {1, 1, 1}); }},
      {"DOShakePosition(number)",
       [](Targets& x, auto f) { return TweenProxy::DOShakePosition(x.object, 0.5f, 1.0f, 10, 90, false, true, f); },
       [](Targets& x) { return near(x.object->transform().localPosition, {1, 1, 1}); }},
      {"DOShakePosition(vector)",
       [](Targets& x, auto f) {
         // The strength is a vector here, so the shake can be limited to the x axis; the row above
         // gives one number instead.
         return TweenProxy::DOShakePosition(x.object, 0.5f, Vec3{1, 0, 0}, 10, 90, true, false, f);
       },
       [](Targets& x) { return near(x.object->transform().localPosition, {1, 1, 1}); }},
      {"DOShakeRotation(number)",
       [](Targets& x, auto f) { return TweenProxy::DOShakeRotation(x.object, 0.5f, 15.0f, 10, 90, true, f); },
       [](Targets& x) { return near(x.object->transform().localEulerAngles, {}); }},
      {"DOShakeRotation(vector)",
       [](Targets& x, auto f) { return TweenProxy::DOShakeRotation(x.object, 0.5f, Vec3{0, 0, 15}, 10, 90, true, f); },
       [](Targets& x) { return near(x.object->transform().localEulerAngles, {}); }},
      {"DOShakeScale(number)",
       [](Targets& x, auto f) { return TweenProxy::DOShakeScale(x.object, 0.5f, 0.5f, 10, 90, true, f); },
       [](Targets& x) { return near(x.object->transform().localScale, {1, 1, 1}); }},
      {"DOShakeScale(vector)",
       [](Targets& x, auto f) { return TweenProxy::DOShakeScale(x.object, 0.5f, Vec3{0.5f, 0, 0}, 10, 90, true, f); },
       [](Targets& x) { return near(x.object->transform().localScale, {1, 1, 1}); }},
      {"DOBlendableMoveBy",
       [](Targets& x, auto f) { return TweenProxy::DOBlendableMoveBy(x.object, {1, 2, 3}, 0.5f, false, f); },
       [](Targets& x) { return near(x.object->position(), {2, 3, 4}); }},
      {"DOBlendableLocalMoveBy",
       [](Targets& x, auto f) { return TweenProxy::DOBlendableLocalMoveBy(x.object, {-1, 0, 0}, 0.5f, false, f); },
       [](Targets& x) { return near(x.object->transform().localPosition, {0, 1, 1}); }},
      {"DOBlendableRotateBy",
       [fast](Targets& x, auto f) { return TweenProxy::DOBlendableRotateBy(x.object, {0, 0, 30}, 0.5f, fast, f); },
       [](Targets& x) { return near(x.object->transform().localEulerAngles, {0, 0, 30}); }},
      {"DOBlendableLocalRotateBy",
       [](Targets& x, auto f) {
         // The other rotation mode of the table. The object starts without any rotation, so adding
         // 40 degrees about its own z axis ends at {0, 0, 40}, the same as a turn about the
         // world's z axis would.
         return TweenProxy::DOBlendableLocalRotateBy(x.object, {0, 0, 40}, 0.5f, engine::motion::RotateMode::LocalAxisAdd, f);
       },
       [](Targets& x) { return near(x.object->transform().localEulerAngles, {0, 0, 40}); }},
      {"DOBlendableScaleBy", [](Targets& x, auto f) { return TweenProxy::DOBlendableScaleBy(x.object, {1, 0, 0}, 0.5f, f); },
       [](Targets& x) { return near(x.object->transform().localScale, {2, 1, 1}); }},

      {"DOAspect", [](Targets& x, auto f) { return TweenProxy::DOAspect(x.camera, 1.25f, 0.5f, f); },
       [](Targets& x) { return x.camera->aspect() == 1.25f; }},
      {"DOFarClipPlane", [](Targets& x, auto f) { return TweenProxy::DOFarClipPlane(x.camera, 40, 0.5f, f); },
       [](Targets& x) { return x.camera->farClipPlane() == 40; }},
      {"DONearClipPlane", [](Targets& x, auto f) { return TweenProxy::DONearClipPlane(x.camera, 2, 0.5f, f); },
       [](Targets& x) { return x.camera->nearClipPlane() == 2; }},
      {"DOFieldOfView", [](Targets& x, auto f) { return TweenProxy::DOFieldOfView(x.camera, 90, 0.5f, f); },
       [](Targets& x) { return x.camera->fieldOfView() == 90; }},
      {"DOOrthoSize", [](Targets& x, auto f) { return TweenProxy::DOOrthoSize(x.camera, 9, 0.5f, f); },
       [](Targets& x) { return x.camera->orthographicSize() == 9; }},
      {"DOColor(camera)", [red](Targets& x, auto f) { return TweenProxy::DOColor(x.camera, red, 0.5f, f); },
       [red](Targets& x) { return x.camera->backgroundColor() == red; }},
      {"DOPixelRect",
       [](Targets& x, auto f) { return TweenProxy::DOPixelRect(x.camera, {0, 0, 400, 200}, 0.5f, f); },
       [](Targets& x) { return x.camera->rect() == engine::Rect{0, 0, 0.5f, 0.5f}; }},
      {"DORect", [](Targets& x, auto f) { return TweenProxy::DORect(x.camera, {0.5f, 0, 0.5f, 1}, 0.5f, f); },
       [](Targets& x) { return x.camera->pixelRect() == engine::Rect{400, 0, 400, 400}; }},
      {"DOShakePosition(camera)",
       [](Targets& x, auto f) { return TweenProxy::DOShakePosition(x.camera, 0.5f, 1.0f, 10, 90, true, f); },
       [](Targets& x) { return near(x.cameraObject->transform().localPosition, {}); }},
      {"DOShakeRotation(camera)",
       [](Targets& x, auto f) { return TweenProxy::DOShakeRotation(x.camera, 0.5f, Vec3{0, 0, 5}, 10, 90, true, f); },
       [](Targets& x) { return near(x.cameraObject->transform().localEulerAngles, {}); }},

      {"DOColor(material)", [red](Targets& x, auto f) { return TweenProxy::DOColor(x.material.get(), red, 0.5f, f); },
       [red](Targets& x) { return x.material->color("_Color") == red; }},
      {"DOColor(material, name)",
       [red](Targets& x, auto f) { return TweenProxy::DOColor(x.material.get(), red, "_RimColor", 0.5f, f); },
       [red](Targets& x) { return x.material->color("_RimColor") == red && !x.material->hasColor("_Color"); }},
      {"DOBlendableColor",
       [](Targets& x, auto f) { return TweenProxy::DOBlendableColor(x.material.get(), {0, 0, 1, 1}, 0.5f, f); },
       [](Targets& x) { return x.material->color() == Color{0, 0, 1, 1}; }},
      {"DOBlendableColor(name)",
       [](Targets& x, auto f) {
         // A colour that was never set starts as white, as the "_Tint" row shows by ending at {1,
         // 1, 1, 0.5} after a fade of alpha alone. This blend therefore takes red, green and blue
         // from 1 to 0 while alpha stays at 1.
         return TweenProxy::DOBlendableColor(x.material.get(), {0, 0, 0, 1}, "_Shade", 0.5f, f);
       },
       [](Targets& x) { return x.material->color("_Shade") == Color{0, 0, 0, 1}; }},
      {"DOFade(material)", [](Targets& x, auto f) { return TweenProxy::DOFade(x.material.get(), 0.0f, 0.5f, f); },
       [](Targets& x) { return x.material->color().a == 0; }},
      {"DOFade(material, name)",
       [](Targets& x, auto f) { return TweenProxy::DOFade(x.material.get(), 0.5f, "_Tint", 0.5f, f); },
       [](Targets& x) { return x.material->color("_Tint") == Color{1, 1, 1, 0.5f}; }},
      {"DOFloat", [](Targets& x, auto f) { return TweenProxy::DOFloat(x.material.get(), 4, "_Cutoff", 0.5f, f); },
       [](Targets& x) { return x.material->floatValue("_Cutoff") == 4; }},
      {"DOOffset", [](Targets& x, auto f) { return TweenProxy::DOOffset(x.material.get(), Vec2{1, 0}, 0.5f, f); },
       [](Targets& x) { return x.material->textureOffset("_MainTex") == Vec2{1, 0}; }},
      {"DOOffset(name)",
       [](Targets& x, auto f) { return TweenProxy::DOOffset(x.material.get(), Vec2{0, 1}, "_Mask", 0.5f, f); },
       [](Targets& x) { return x.material->textureOffset("_Mask") == Vec2{0, 1}; }},
      {"DOTiling", [](Targets& x, auto f) { return TweenProxy::DOTiling(x.material.get(), Vec2{3, 3}, 0.5f, f); },
       [](Targets& x) { return x.material->textureScale("_MainTex") == Vec2{3, 3}; }},
      {"DOTiling(name)",
       [](Targets& x, auto f) { return TweenProxy::DOTiling(x.material.get(), Vec2{2, 4}, "_Mask", 0.5f, f); },
       [](Targets& x) { return x.material->textureScale("_Mask") == Vec2{2, 4}; }},
      {"DOVector",
       [](Targets& x, auto f) { return TweenProxy::DOVector(x.material.get(), {1, 2, 3, 4}, "_Wave", 0.5f, f); },
       [](Targets& x) { return x.material->vector("_Wave") == engine::Vec4{1, 2, 3, 4}; }},

      {"DOFade(audio)", [](Targets& x, auto f) { return TweenProxy::DOFade(x.source, 0.0f, 0.5f, f); },
       [](Targets& x) { return x.source->volume() == 0; }},
      {"DOPitch", [](Targets& x, auto f) { return TweenProxy::DOPitch(x.source, 0.5f, 0.5f, f); },
       [](Targets& x) { return x.source->pitch() == 0.5f; }},
  };
  // Keeps each Targets, and with it the material that its tween knows only by plain pointer, alive
  // until the checks are over. Being declared after the engine, the list is also destroyed before
  // it.
  std::vector<std::unique_ptr<Targets>> targets;
  // Sized in full before the first tween starts, since the completion functions hold a reference
  // to this vector and count into it by index.
  std::vector<int> calls(ops.size(), 0);
  // Holding the tweens lets the last loop ask them for their state after they have finished.
  std::vector<TweenProxy::Tweener> tweens;
  // No frame runs inside this loop, so the tweens start together and one run of frames serves the
  // whole table.
  for (std::size_t i = 0; i < ops.size(); ++i) {
    // Fresh targets for each row keep the operations apart: DoMove and DOMoveX both write the
    // position, and on a shared object each would spoil the other's end value.
    targets.push_back(std::make_unique<Targets>(t.engine()));
    // The index is captured by value because i moves on with the loop, and the function runs only
    // later, during the frames.
    tweens.push_back(ops[i].start(*targets[i], [&calls, i] { ++calls[i]; }));
  }
  // In the restart test below, 15 frames are half of a 0.5 second tween, so one needs about 30.
  // The remaining ten leave room for a wrong second call to show up in the count.
  t.frames(40);
  for (std::size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(ops[i].name);
    // An assertion, since the next line dereferences the tween; the expectations after it let the
    // loop go on to the other rows.
    ASSERT_NE(tweens[i], nullptr);
    EXPECT_TRUE(tweens[i]->isComplete());
    EXPECT_TRUE(ops[i].reached(*targets[i]));
    // Exactly one: 0 means that the function was never attached or never run, 2 that it was not
    // let go after its first run.
    EXPECT_EQ(calls[i], 1);
  }
}

// Covers the null cases of SetCompleteCall, both as the operations use it and when it is called
// directly.
TEST(TweenProxy, WithoutAFunctionTheTweenIsReturnedUnchanged) {
  TestEngine t;
  auto* o = t->createObject("Thing");
  int own = 0;
  auto tween = TweenProxy::DOScale(o, 2.0f, 0.25f, nullptr);
  // Set after DOScale has returned, so that the next call has a completion it could overwrite by
  // mistake.
  tween->onComplete([&] { ++own; });
  // A null function must hand back the very same tween and must not clear the completion set
  // above, which the count at the end confirms.
  EXPECT_EQ(TweenProxy::SetCompleteCall(tween, nullptr), tween);
  // With no tween there is nothing to attach to, and null comes back instead of a crash.
  EXPECT_EQ(TweenProxy::SetCompleteCall(nullptr, [] {}), nullptr);
  // Enough for the 0.25 seconds, which take about 15 frames at the pace of the other tests.
  t.frames(20);
  EXPECT_TRUE(tween->isComplete());
  EXPECT_EQ(own, 1);  // the tween's own completion was left in place
}

// Follows one function through a restart before the end, the completion and a restart after it,
// then does the same for a tween that is killed on its way.
TEST(TweenProxy, TheFunctionRunsOnceIsReleasedAndNeverRunsForAKilledTween) {
  TestEngine t;
  auto* o = t->createObject("Thing");
  // Held by the function: its count shows when the function has been let go.
  auto token = std::make_shared<int>(0);
  // The capture copies the shared pointer, so the count is 2 while the function is stored: one for
  // the local token, one for the copy inside it. A reference would leave the count at 1 and show
  // nothing.
  auto tween = TweenProxy::DOLocalMove(o, {1, 0, 0}, 0.5f, false, [token] { ++*token; });
  // Keeps the tween after its completion, because it is restarted once more further down.
  tween->setAutoKill(false);
  EXPECT_EQ(token.use_count(), 2);
  t.frames(15);
  // Going back to the start is not a completion, so it must neither run the function nor let it
  // go.
  tween->restart();  // half-way: still one completion to come
  // Counted from the restart: 30 frames cover the full 0.5 seconds again.
  t.frames(30);
  EXPECT_EQ(*token, 1);
  // Only the local token is left. The tween still exists, so it was the function that was
  // released, together with whatever it had captured.
  EXPECT_EQ(token.use_count(), 1);
  tween->restart();
  t.frames(30);
  // Proves that the second run really reached its end; otherwise the unchanged count below could
  // come from a tween that never played.
  EXPECT_TRUE(tween->isComplete());
  EXPECT_EQ(*token, 1);  // not again after the restart

  int killedCalls = 0;
  auto killed = TweenProxy::DOMoveX(o, 5, 0.5f, false, [&] { ++killedCalls; });
  t.frames(10);
  // Ten frames are about a third of the way, so the function is still waiting when the tween is
  // killed.
  killed->kill();
  // Twice the frames the tween would have needed, so a completion that was only delayed would show
  // as well.
  t.frames(60);
  EXPECT_EQ(killedCalls, 0);
}

// Scripts may pass a target that is already gone. They still get a tween they can call methods on,
// the function stays silent and the log names the reason.
TEST(TweenProxy, AMissingTargetGivesAKilledTweenThatCallsNothing) {
  TestEngine t;
  int calls = 0;
  // The cast selects the material overload; a bare nullptr would fit the camera overload of
  // DOColor too.
  auto tween = TweenProxy::DOColor(static_cast<engine::Material*>(nullptr), Color{}, 0.5f, [&] { ++calls; });
  ASSERT_NE(tween, nullptr);
  t.frames(40);
  EXPECT_FALSE(tween->isActive());
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(t.logged("the target is missing or destroyed"));
}
