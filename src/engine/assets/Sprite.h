#pragma once
// A rectangle of a texture with a pivot and a scale from pixels to world units.

#include <memory>

#include "engine/assets/Texture.h"
#include "engine/core/Math.h"

namespace engine {

class Sprite : public Object {
  ENGINE_TYPE_NAME("Sprite")

 public:
  // rect in pixels of the texture, from its top left corner; pivot relative to the rect
  // (0.5, 0.5 is the centre).
  static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot,
                                        float pixelsPerUnit = 100.0f);

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  const Vec2& pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Width and height in world units: rect size / pixels per unit.
  Vec2 worldSize() const;

  Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit);

 private:
  std::shared_ptr<Texture> texture_;
  Rect rect_;
  Vec2 pivot_;
  float pixelsPerUnit_;
};

}  // namespace engine
