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

  // Screen width / height of the camera's viewport (1 when it has no height), unless an
  // aspect was set; resetAspect() goes back to the viewport's.
  float aspect() const;
  void setAspect(float aspect);
  void resetAspect() { aspectSet_ = false; }

  // The colour the camera clears to.
  Color backgroundColor() const { return background_; }
  void setBackgroundColor(Color color) { background_ = color; }

  // The part of the screen the camera draws to: `rect` in 0..1 of the screen from the bottom
  // left (the whole screen by default), `pixelRect` the same in pixels.
  Rect rect() const { return rect_; }
  void setRect(Rect rect) { rect_ = rect; }
  Rect pixelRect() const;
  void setPixelRect(Rect pixels);
  // A viewport point (x, y in 0..1 from the bottom left, z = distance from the camera) in world space.
  Vec3 viewportToWorldPoint(Vec3 viewport) const;

 private:
  bool orthographic_ = true;
  float orthographicSize_ = 5.0f;
  float fieldOfView_ = 60.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  float aspect_ = 1.0f;
  bool aspectSet_ = false;
  Color background_{0.19f, 0.3f, 0.47f, 0.0f};
  Rect rect_{0, 0, 1, 1};
};

}  // namespace engine
