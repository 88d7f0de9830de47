#pragma once
// A camera at its scene object's position looking along +z. It answers what part of the
// world it sees, from the screen size of engine.app(); the renderer (src/engine/render) draws
// the sprites it sees.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeName.h"

namespace engine {

class Camera : public Component {
  ENGINE_TYPE_NAME("Camera")

 public:
  // The first active and enabled camera of the current engine's scene, or null.
  static Camera* main();

  bool orthographic() const { return orthographic_; }
  void setOrthographic(bool orthographic) { orthographic_ = orthographic; }
  // Half the visible height in world units (orthographic cameras).
  float orthographicSize() const { return orthographicSize_; }
  void setOrthographicSize(float size) { orthographicSize_ = size; }
  // Vertical field of view in degrees (perspective cameras).
  float fieldOfView() const { return fieldOfView_; }
  void setFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float nearClipPlane() const { return near_; }
  float farClipPlane() const { return far_; }
  void setClipPlanes(float nearPlane, float farPlane) {
    near_ = nearPlane;
    far_ = farPlane;
  }

  // Screen width / height (1 when the screen has no height).
  float aspect() const;
  // A viewport point (x, y in 0..1 from the bottom left, z = distance from the camera) in world space.
  Vec3 viewportToWorldPoint(Vec3 viewport) const;

 private:
  bool orthographic_ = true;
  float orthographicSize_ = 5.0f;
  float fieldOfView_ = 60.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
};

}  // namespace engine
