/*
 * Computes the world box of a sprite's turned quad from its scene object's transform.
 */
#include "engine/assets/SpriteRenderer.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/VectorMath.h"

namespace engine {

Bounds SpriteRenderer::bounds() const {
  Vec3 position = sceneObject() ? sceneObject()->position() : Vec3{};
  if (!sprite_) return {position, {}};
  Vec3 scale = sceneObject() ? sceneObject()->transform().localScale : Vec3::one();
  Vec2 size = sprite_->worldSize();
  float w = size.x * scale.x;
  float h = size.y * scale.y;
  // The pivot sits at the object's position; the quad turns about it with the world rotation.
  const Quaternion turn = sceneObject() ? sceneObject()->rotation() : Quaternion::identity();
  const float x0 = -sprite_->pivot().x * w, y0 = -sprite_->pivot().y * h;
  Vec3 lo{}, hi{};
  // Bit 0 of i picks the x side and bit 1 the y side. The first corner seeds both limits, as
  // starting from zero would wrongly include the pivot.
  for (int i = 0; i < 4; ++i) {
    const Vec3 corner = rotate(turn, Vec3{x0 + (i & 1 ? w : 0), y0 + (i & 2 ? h : 0), 0});
    lo = i ? minOf(lo, corner) : corner;
    hi = i ? maxOf(hi, corner) : corner;
  }
  // Centre and half size: unturned, 2 x 1 with pivot (0, 0) gives offset (1, 0.5) and half size
  // (1, 0.5).
  return {position + (lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

}  // namespace engine
