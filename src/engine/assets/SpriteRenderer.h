#pragma once
// Shows a sprite at its scene object: it knows the sprite, its tint and the box it covers in
// the world; the renderer (src/engine/render) draws it through the cameras.

#include <memory>

#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeName.h"

namespace engine {

class SpriteRenderer : public Component {
  ENGINE_TYPE_NAME("SpriteRenderer")

 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void setSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }

  // The material the sprite is drawn with; none by default (the engine's sprite default).
  const std::shared_ptr<Material>& material() const { return material_; }
  void setMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }

  Color color() const { return color_; }
  void setColor(Color color) { color_ = color; }

  // World-space box around the sprite's quad: its world size times the object's local scale,
  // placed at the object's position by the pivot and turned about it by the object's world
  // rotation. Zero size without a sprite.
  Bounds bounds() const;

 private:
  std::shared_ptr<Sprite> sprite_;
  std::shared_ptr<Material> material_;
  Color color_;
};

}  // namespace engine
