// Cameras for scripts.

#include "engine/assets/Camera.h"
#include "engine/lua/ComponentKinds.h"
#include "engine/lua/Publish.h"

namespace engine {

// Every entry forwards to Camera through a small lambda, so no camera state is kept here. main and
// aspect are published with a getter alone, which leaves scripts nothing to assign.
void publishCameras(lua::Publisher& lua) {
  lua::addComponentKind<Camera>();
  // Camera sets both clip planes in one call, so each plane property reads the other plane first
  // and passes it back unchanged: with planes at 1 and 50, nearClipPlane = 2 calls
  // setClipPlanes(2, 50). main is a function that asks Camera::main(), not a camera captured while
  // publishing, so it holds on to no camera that may later go away.
  lua.publish<Camera>("Camera", "A camera at its scene object's position looking along +z.")
      .base<Component>()
      .staticProperty("main", [] { return Camera::main(); }, "The first active and enabled camera of the scene, or nil.")
      .property("orthographic", [](const Camera& c) { return c.orthographic(); },
                [](Camera& c, bool o) { c.setOrthographic(o); }, "Orthographic (true) or perspective.")
      .property("orthographicSize", [](const Camera& c) { return c.orthographicSize(); },
                [](Camera& c, float s) { c.setOrthographicSize(s); }, "Half the visible height in world units.")
      .property("fieldOfView", [](const Camera& c) { return c.fieldOfView(); },
                [](Camera& c, float d) { c.setFieldOfView(d); }, "Vertical field of view in degrees (perspective).")
      .property("nearClipPlane", [](const Camera& c) { return c.nearClipPlane(); },
                [](Camera& c, float n) { c.setClipPlanes(n, c.farClipPlane()); }, "The nearest distance it sees.")
      .property("farClipPlane", [](const Camera& c) { return c.farClipPlane(); },
                [](Camera& c, float f) { c.setClipPlanes(c.nearClipPlane(), f); }, "The farthest distance it sees.")
      .property("aspect", [](const Camera& c) { return c.aspect(); }, "Screen width divided by height.")
      .method("ViewportToWorldPoint", [](const Camera& c, Vec3 v) { return c.viewportToWorldPoint(v); },
              "A viewport point (x, y 0..1 from the bottom left, z the distance) in world space.", {"point"});
}

}  // namespace engine
