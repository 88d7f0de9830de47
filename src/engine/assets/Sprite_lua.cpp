// Sprites and sprite renderers for scripts.

#include <memory>
#include <optional>

#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteRenderer.h"
#include "engine/lua/ComponentKinds.h"
#include "engine/lua/Publish.h"

namespace engine {

// Sprites are published with getters only, so a script that wants another rectangle or pivot
// creates a new sprite and assigns it to a renderer. The renderer's sprite, color and material can
// be set, while bounds is computed and read-only.
void publishSprites(lua::Publisher& lua) {
  // The getters declare no return type, so rect and pivot come back as copies, and changing such a
  // copy leaves the sprite as it was. texture copies just the shared pointer and still refers to
  // the same texture.
  lua.publish<Sprite>("Sprite", "A rectangle of a texture with a pivot and a scale from pixels to world units.")
      .base<Object>()
      .staticMethod("Create",
                    [](std::shared_ptr<Texture> texture, Rect rect, std::optional<Vec2> pivot, std::optional<float> ppu) {
                      // Each left-out argument is filled in on its own. With both missing, a 200 x
                      // 100 rectangle becomes a sprite of 2 x 1 world units with its pivot in the
                      // middle. The 100 repeats the default of Sprite::create, so the two have to
                      // change together.
                      return lua::Owned<Sprite>{
                          Sprite::create(std::move(texture), rect, pivot.value_or(Vec2{0.5f, 0.5f}), ppu.value_or(100.0f))};
                    },
                    "Create(texture, rect, pivot, pixelsPerUnit): rect in pixels; pivot (0.5, 0.5) and 100 when left out.",
                    {"texture", "rect", "pivot?", "pixelsPerUnit?"})
      .property("texture", [](const Sprite& s) { return s.texture(); }, "The texture it shows part of.")
      .property("rect", [](const Sprite& s) { return s.rect(); }, "Its rectangle in pixels of the texture.")
      .property("pivot", [](const Sprite& s) { return s.pivot(); }, "Its pivot relative to the rectangle (0..1).")
      .property("pixelsPerUnit", [](const Sprite& s) { return s.pixelsPerUnit(); }, "Pixels per world unit.")
      .property("worldSize", [](const Sprite& s) { return s.worldSize(); }, "Its size in world units.");

  lua::addComponentKind<SpriteRenderer>();
  // material gives the shared material itself, so a colour set through it reaches each renderer
  // that holds the same one.
  lua.publish<SpriteRenderer>("SpriteRenderer", "Shows a sprite at its scene object.")
      .base<Component>()
      .property("sprite", [](const SpriteRenderer& r) { return r.sprite(); },
                [](SpriteRenderer& r, std::shared_ptr<Sprite> s) { r.setSprite(std::move(s)); }, "The sprite it shows, or nil.")
      .property("color", [](const SpriteRenderer& r) { return r.color(); }, [](SpriteRenderer& r, Color c) { r.setColor(c); },
                "The colour it tints the sprite with.")
      .property("material", [](const SpriteRenderer& r) { return r.material(); },
                [](SpriteRenderer& r, std::shared_ptr<Material> m) { r.setMaterial(std::move(m)); },
                "The material it draws with (its colour tints, its _MainTex offset and tiling), or nil for none.")
      .property("bounds", [](const SpriteRenderer& r) { return r.bounds(); }, "The box it covers in the world.");
}

}  // namespace engine
