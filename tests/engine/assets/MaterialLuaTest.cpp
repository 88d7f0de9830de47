// Materials and sprite renderers as scripts use them: a script's own material, its properties
// read back as set, and a renderer that keeps the material it was given.

#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/assets/SpriteRenderer.h"
#include "support/EngineLuaTest.h"

namespace {

using MaterialLuaTest = testsupport::EngineLuaTest;

// One material is carried through most of the script, so the order matters: defaults are read
// before anything is written. The colour reads as white and _Color still counts as unset
// afterwards, so reading a default stores nothing. The shorthand properties are checked against
// the named ones both ways: mainTextureOffset is set and read back as _MainTex, then the _MainTex
// scale is set and read back as mainTextureScale.
TEST_F(MaterialLuaTest, PropertiesReadBackAsSetWithTheirDefaultsBefore) {
  auto shader = std::make_shared<engine::Shader>("Sprites/Glow", "glow");
  // The script compares shaded.shader with this global, so the material has to hand back the very
  // shader it was made from.
  env.setGlobal("glow", shader);
  run(R"lua(
    local m = Material.New()
    same(m.shader, nil, 'no shader')
    same(m.color, Color.white, 'the main colour starts white')
    same(m:HasColor('_Color'), false, 'never set')
    same(m:GetFloat('_Glow'), 0, 'a number starts at 0')
    same(m:GetVector('_Wind'), Vec4.zero, 'a vector starts at zero')
    same(m.mainTextureOffset, Vec2.zero, 'offset')
    same(m.mainTextureScale, Vec2.one, 'tiling')
    same(m:GetTextureScale('_Detail'), Vec2.one, 'any texture tiles once')

    m.color = Color.red
    same(m:GetColor('_Color'), Color.red, 'color is _Color')
    m:SetColor('_RimColor', Color.New(0, 0, 1, 0.5))
    same(m:GetColor('_RimColor'), Color.New(0, 0, 1, 0.5), 'a named colour')
    same(m:HasColor('_RimColor'), true, 'set now')
    m:SetFloat('_Glow', 0.75)
    same(m:GetFloat('_Glow'), 0.75, 'number')
    m:SetVector('_Wind', Vec4.New(1, 2, 3, 4))
    same(m:GetVector('_Wind'), Vec4.New(1, 2, 3, 4), 'vector')

    m.mainTextureOffset = Vec2.New(0.25, 0.5)
    same(m:GetTextureOffset('_MainTex'), Vec2.New(0.25, 0.5), 'the main offset is _MainTex')
    m:SetTextureScale('_MainTex', Vec2.New(2, -1))
    same(m.mainTextureScale, Vec2.New(2, -1), 'and so is the main tiling')
    m:SetTextureOffset('_Detail', Vec2.New(3, 3))
    same(m.mainTextureOffset, Vec2.New(0.25, 0.5), 'another texture is kept apart')
    same(m:GetTextureOffset('_Detail'), Vec2.New(3, 3), 'the other offset')
    fails(function() m:SetFloat('_Glow', 'bright') end, 'number expected', 'a number property takes numbers')

    local shaded = Material.New(glow)
    same(shaded.shader, glow, 'made from a shader')
    same(shaded.name, 'Sprites/Glow', 'named after its shader')
    shaded.shader = nil
    same(shaded.shader, nil, 'the shader let go')
  )lua");
}

// Ownership is the point here: the renderer has to keep the material alive by itself once Lua has
// let go of it.
TEST_F(MaterialLuaTest, ARendererKeepsTheScriptsMaterialAndTakesNil) {
  auto* object = t->createObject("Sky");
  auto* renderer = object->addComponent<engine::SpriteRenderer>();
  env.setGlobal("sky", renderer);
  run(R"lua(
    same(sky.material, nil, 'none by default')
    local m = Material.New()
    m.mainTextureOffset = Vec2.New(0.5, 0)
    sky.material = m
    same(sky.material, m, 'the same material back')
  )lua");
  // m was local to the finished chunk, so a full collection can drop Lua's hold on it. Without
  // this, the next checks could pass on the script's reference alone.
  env.doString("collectgarbage('collect')", "gc");  // the script's own reference is gone
  ASSERT_TRUE(renderer->material());
  EXPECT_EQ(renderer->material()->textureOffset(), (engine::Vec2{0.5f, 0}));
  run(R"lua(
    same(sky.material.mainTextureOffset, Vec2.New(0.5, 0), 'still there')
    sky.material = nil
    same(sky.material, nil, 'taken off')
  )lua");
  // nil from the script arrives in C++ as an empty pointer, not as a default material.
  EXPECT_FALSE(renderer->material());
}

}  // namespace
