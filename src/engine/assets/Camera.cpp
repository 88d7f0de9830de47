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
  auto* engine = Engine::tryCurrent();
  if (!engine || engine->app().screenHeight() <= 0) return 1.0f;
  return static_cast<float>(engine->app().screenWidth()) / static_cast<float>(engine->app().screenHeight());
}

Vec3 Camera::viewportToWorldPoint(Vec3 viewport) const {
  Vec3 position = sceneObject() ? sceneObject()->position() : Vec3{};
  float halfHeight = orthographic_
                         ? orthographicSize_
                         : viewport.z * std::tan(fieldOfView_ * std::numbers::pi_v<float> / 360.0f);
  float halfWidth = halfHeight * aspect();
  return {position.x + (viewport.x * 2 - 1) * halfWidth, position.y + (viewport.y * 2 - 1) * halfHeight,
          position.z + viewport.z};
}

}  // namespace engine
