// Tweens and screen transitions as scripts use them: TweenProxy's operations, chained tween
// settings, and SceneSwitcher's callbacks.

#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/Material.h"
#include "engine/lua/LuaEnv.h"
#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "engine/media/AudioSource.h"
#include "shell/presentation/lua_presentation.h"
#include "support/TestEngine.h"

using testsupport::TestEngine;

namespace {

// Publishes the engine's classes and the presentation classes into a fresh script environment for
// each test. Scripts start tweens or transitions, frames are run by count, and the results are
// read back from the engine's objects or from Lua globals.
class PresentationLuaTest : public ::testing::Test {
 protected:
  PresentationLuaTest() {
    engine::lua::Publisher lua(env);
    engine::lua::publishEngine(lua);  // the engine's kinds the presentation classes take
    shell::publishPresentation(lua);
  }
  // The engine comes first so that it outlives `env`, whose scripts refer to its objects.
  TestEngine t;
  engine::lua::LuaEnv env;
};

TEST_F(PresentationLuaTest, ScriptsStartTweensChainSettingsAndGetTheirFunctionCalledOnce) {
  auto* obj = t->createObject("Panel");
  auto* other = t->createObject("Other");
  auto* source = other->addComponent<engine::AudioSource>();
  auto material = std::make_shared<engine::Material>();
  env.setGlobal("obj", obj);
  env.setGlobal("other", other);
  env.setGlobal("source", source);
  env.setGlobal("mat", material);
  // The callback adds 1 plus the number of its arguments, so `done` is 1 only if it ran once with
  // none. The tween is global because later scripts ask for its state; `killed` is needed only
  // here.
  env.doString(R"(
    done, killedCalls = 0, 0
    tween = TweenProxy.DOLocalMove(obj, Vec3.New(4, 0, 0), 1, false, function(...) done = done + 1 + select('#', ...) end)
    chained = tween:SetEase(Ease.Linear):SetLoops(2, LoopType.Yoyo):SetDelay(0)
    local killed = TweenProxy.DOMoveX(other, 5, 1, false, function() killedCalls = killedCalls + 1 end)
    killed:Kill()
    TweenProxy.DOColor(mat, Color.New(1, 0, 0, 1), 0.5)
    TweenProxy.DOColor(mat, Color.New(0, 0, 1, 1), "_RimColor", 0.5, nil)
    TweenProxy.DOFade(source, 0.25, 0.5)
    TweenProxy.DORotate(other, Vec3.New(0, 0, 90), 0.5, RotateMode.Fast)
  )", "t");
  // Each setting returns the tween it was called on, so the end of the chain equals its start.
  EXPECT_TRUE(env.doString("return chained == tween", "t").at(0).as<bool>());
  t.frames(60);
  // The expected values take 60 frames as one second. The first one-second loop ends at x = 4, and
  // the Yoyo loop brings it back to 0 after 120 frames.
  EXPECT_NEAR(obj->transform().localPosition.x, 4, 1e-3);
  t.frames(60);
  EXPECT_NEAR(obj->transform().localPosition.x, 0, 1e-3);
  auto r = env.doString("return done, killedCalls, tween:IsComplete(), tween:CompletedLoops()", "t");
  EXPECT_EQ(r.at(0).as<int>(), 1);  // once, with no arguments
  // Killing a tween does not count as completing it, so its function is not called.
  EXPECT_EQ(r.at(1).as<int>(), 0);
  EXPECT_TRUE(r.at(2).as<bool>());
  EXPECT_EQ(r.at(3).as<int>(), 2);
  EXPECT_EQ(material->color(), (engine::Color{1, 0, 0, 1}));
  // The colour tween with a property name ran at the same time as the one without; each must reach
  // its own property and leave the other alone.
  EXPECT_EQ(material->color("_RimColor"), (engine::Color{0, 0, 1, 1}));
  EXPECT_FLOAT_EQ(source->volume(), 0.25f);
  EXPECT_NEAR(other->transform().localEulerAngles.z, 90, 1e-2);
  EXPECT_EQ(other->transform().localPosition.x, 0);  // the killed tween never moved it
}

TEST_F(PresentationLuaTest, ScriptsSetTheSwitchersCallbacksAndPlayTransitions) {
  env.doString(R"(
    covered, ended = 0, 0
    SceneSwitcher.Instance:SetCallBacks(function() covered = covered + 1 end, function() ended = ended + 1 end)
    SceneSwitcher.Instance:DoVerticalSlicesTransition(4)
  )", "t");
  t.frames(70);
  env.doString(R"(
    SceneSwitcher.Instance:SetCallBacks(nil, nil)
    SceneSwitcher.Instance:DoTriangleSlicesTransition(2)
  )", "t");
  // This second transition runs with both callbacks removed, so it has to play without a function
  // to call and leave the counts as they were.
  t.frames(70);
  auto r = env.doString("return covered, ended", "t");
  // One call each, both from the first transition: the cleared callbacks were not called again.
  EXPECT_EQ(r.at(0).as<int>(), 1);
  EXPECT_EQ(r.at(1).as<int>(), 1);
}

TEST_F(PresentationLuaTest, AScriptsMaterialOnARendererIsTweenedToItsEnds) {
  // `sky` is global because the second script looks it up again, while the renderer is local.
  // DOOffset gets no property name and DOTiling names '_MainTex', yet both results are read
  // through the main texture's fields.
  env.doString(R"(
    sky = SceneObject.New('Sky')
    local renderer = sky:AddComponent('SpriteRenderer')
    renderer.material = Material.New()
    offsetDone = 0
    TweenProxy.DOOffset(renderer.material, Vec2.New(0.5, 0.25), 0.5, function() offsetDone = offsetDone + 1 end)
    TweenProxy.DOTiling(renderer.material, Vec2.New(2, 3), '_MainTex', 0.5)
    TweenProxy.DOLocalRotate(sky, Vec3.New(0, 0, 20), 0.5, RotateMode.Fast)
  )", "t");
  // At 60 frames a second the half-second tweens end after 30 frames, so 40 leave some room.
  t.frames(40);
  // The material is fetched again through the component, which shows that the tweens changed the
  // renderer's own material and not a copy.
  auto r = env.doString(R"(
    local m = sky:GetComponent('SpriteRenderer').material
    return offsetDone, m.mainTextureOffset.x, m.mainTextureOffset.y, m.mainTextureScale.x, m.mainTextureScale.y,
           sky.eulerAngles.z
  )", "t");
  EXPECT_EQ(r.at(0).as<int>(), 1);
  EXPECT_FLOAT_EQ(r.at(1).as<float>(), 0.5f);
  EXPECT_FLOAT_EQ(r.at(2).as<float>(), 0.25f);
  EXPECT_FLOAT_EQ(r.at(3).as<float>(), 2.0f);
  EXPECT_FLOAT_EQ(r.at(4).as<float>(), 3.0f);
  EXPECT_NEAR(r.at(5).as<float>(), 20.0f, 1e-2);
}

}  // namespace
