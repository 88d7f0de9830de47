#include "engine/assets/SpriteRenderer.h"

#include <cmath>

#include "engine/core/SceneObject.h"

namespace engine {

Bounds SpriteRenderer::bounds() const {
  Vec3 position = sceneObject() ? sceneObject()->position() : Vec3{};
  if (!sprite_) return {position, {}};
  Vec3 scale = sceneObject() ? sceneObject()->transform().localScale : Vec3::one();
  Vec2 size = sprite_->worldSize();
  float w = size.x * scale.x;
  float h = size.y * scale.y;
  // The pivot sits at the object's position; the box's centre is offset from it.
  Vec3 center{position.x + (0.5f - sprite_->pivot().x) * w, position.y + (0.5f - sprite_->pivot().y) * h, position.z};
  return {center, {std::fabs(w) / 2, std::fabs(h) / 2, 0}};
}

}  // namespace engine
