// Materials for scripts: made by a script or read off a sprite renderer, their colours,
// numbers, vectors and each texture's offset and tiling, which tweens and the renderer read.

#include <memory>
#include <string>

#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/lua/Publish.h"

namespace engine {

// Colours, numbers, vectors, offsets and tilings sit in separate maps of Material, so one name can
// hold a value of each kind without clashing: SetFloat("_Glow", 1) leaves HasColor("_Glow") false
// and GetColor("_Glow") white. Only colours have a query for being set; for the other kinds a
// script cannot tell a value set to the default from one never set. Nothing published here removes
// a property again.
void publishMaterials(lua::Publisher& lua) {
  // Made once from the constant and captured by value in the four main-texture lambdas below. They
  // are handed to the publisher to run later, when this local is gone, so a capture by reference
  // would dangle.
  const std::string main = Material::kMainTexture;
  // The short properties and the named methods reach the same entries. color relies on Material's
  // default name, so assigning it stores under _Color just as SetColor("_Color", c) does, and
  // HasColor("_Color") is true from then on; merely reading color adds no entry. mainTextureOffset
  // and mainTextureScale pair up in the same way with the texture methods for _MainTex. The shader
  // is held by shared pointer, so several materials may use one.
  lua.publish<Material>("Material", "A shader and the named colours, numbers and vectors it draws with.")
      .base<Object>()
      .factory([](std::shared_ptr<Shader> shader) { return lua::Owned<Material>{std::make_shared<Material>(std::move(shader))}; },
               "Material.New(shader): a new material with no properties set; the shader may be nil or left out.",
               {"shader?"})
      .property("shader", [](const Material& m) { return m.shader(); },
                [](Material& m, std::shared_ptr<Shader> s) { m.setShader(std::move(s)); }, "The shader it draws with, or nil.")
      .property("color", [](const Material& m) { return m.color(); }, [](Material& m, Color c) { m.setColor(c); },
                "The main colour (_Color), white when never set.")
      .method("GetColor", [](const Material& m, const std::string& p) { return m.color(p); },
              "The colour property of that name (white when never set).", {"property"})
      .method("SetColor", [](Material& m, const std::string& p, Color c) { m.setColor(p, c); },
              "SetColor(name, colour): sets a colour property.", {"property", "color"})
      .method("HasColor", [](const Material& m, const std::string& p) { return m.hasColor(p); },
              "Whether the colour property of that name was ever set.", {"property"})
      .method("GetFloat", [](const Material& m, const std::string& p) { return m.floatValue(p); },
              "The number property of that name (0 when never set).", {"property"})
      .method("SetFloat", [](Material& m, const std::string& p, float v) { m.setFloat(p, v); },
              "SetFloat(name, number): sets a number property.", {"property", "value"})
      .method("GetVector", [](const Material& m, const std::string& p) { return m.vector(p); },
              "The vector property of that name ((0, 0, 0, 0) when never set).", {"property"})
      .method("SetVector", [](Material& m, const std::string& p, Vec4 v) { m.setVector(p, v); },
              "SetVector(name, Vec4): sets a vector property.", {"property", "value"})
      .property("mainTextureOffset", [main](const Material& m) { return m.textureOffset(main); },
                [main](Material& m, Vec2 v) { m.setTextureOffset(main, v); },
                "The main texture's (_MainTex) offset, in whole textures; (0, 0) when never set.")
      .property("mainTextureScale", [main](const Material& m) { return m.textureScale(main); },
                [main](Material& m, Vec2 v) { m.setTextureScale(main, v); },
                "The main texture's (_MainTex) tiling; (1, 1) when never set.")
      .method("GetTextureOffset", [](const Material& m, const std::string& p) { return m.textureOffset(p); },
              "The offset of the texture property of that name ((0, 0) when never set).", {"property"})
      .method("SetTextureOffset", [](Material& m, const std::string& p, Vec2 v) { m.setTextureOffset(p, v); },
              "SetTextureOffset(name, Vec2): sets a texture property's offset.", {"property", "value"})
      .method("GetTextureScale", [](const Material& m, const std::string& p) { return m.textureScale(p); },
              "The tiling of the texture property of that name ((1, 1) when never set).", {"property"})
      .method("SetTextureScale", [](Material& m, const std::string& p, Vec2 v) { m.setTextureScale(p, v); },
              "SetTextureScale(name, Vec2): sets a texture property's tiling.", {"property", "value"});
}

}  // namespace engine
