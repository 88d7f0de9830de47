/*
 * Works out what a camera covers from its stored settings and the current engine's screen size.
 * viewportToWorldPoint() widens its half height by aspect(), which, unless one was set, comes from
 * pixelRect(), the stored 0..1 rect times the screen. The screen size is read on each call and not
 * kept, so a resize takes effect at once.
 */
#include "engine/assets/Camera.h"

#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"

namespace engine {

Camera* Camera::main() {
  auto* engine = Engine::tryCurrent();
  if (!engine) return nullptr;
  for (auto* camera : engine->findComponents<Camera>())
    if (camera->isActiveAndEnabled()) return camera;
  return nullptr;
}

float Camera::aspect() const {
  if (aspectSet_) return aspect_;
  Rect pixels = pixelRect();
  if (pixels.height <= 0) return 1.0f;
  return pixels.width / pixels.height;
}

void Camera::setAspect(float aspect) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(aspect > 0) || !std::isfinite(aspect)) return;  // a non-positive aspect would turn the view inside out
  aspect_ = aspect;
  aspectSet_ = true;
}

Rect Camera::pixelRect() const {
  auto* engine = Engine::tryCurrent();
  float w = engine ? static_cast<float>(engine->app().screenWidth()) : 0.0f;
  float h = engine ? static_cast<float>(engine->app().screenHeight()) : 0.0f;
  return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

void Camera::setPixelRect(Rect pixels) {
  auto* engine = Engine::tryCurrent();
  float w = engine ? static_cast<float>(engine->app().screenWidth()) : 0.0f;
  float h = engine ? static_cast<float>(engine->app().screenHeight()) : 0.0f;
  // Without an engine or a screen size the old rect stays, since dividing by zero would spoil it.
  if (w <= 0 || h <= 0) return;
  rect_ = {pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h};
}

Vec3 Camera::viewportToWorldPoint(Vec3 viewport) const {
  Vec3 position = sceneObject() ? sceneObject()->position() : Vec3{};
  // Degrees * pi / 360 is half the angle in radians: 90 degrees at z = 10 gives tan(pi / 4) * 10 =
  // 10.
  float halfHeight = orthographic_
                         ? orthographicSize_
                         : viewport.z * std::tan(fieldOfView_ * std::numbers::pi_v<float> / 360.0f);
  float halfWidth = halfHeight * aspect();
  return {position.x + (viewport.x * 2 - 1) * halfWidth, position.y + (viewport.y * 2 - 1) * halfHeight,
          position.z + viewport.z};
}

}  // namespace engine
