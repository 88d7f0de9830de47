/*
 * Sets and reads world placement through the local transform, which is what gets stored.
 */
#include "engine/motion/TransformMath.h"

#include "engine/motion/Rotation.h"

namespace engine::motion {

Quaternion localRotation(const SceneObject& object) { return quatFromEuler(object.transform().localEulerAngles); }

Quaternion worldRotation(const SceneObject& object) { return object.rotation(); }

void setLocalRotation(SceneObject& object, Quaternion local) { object.transform().localEulerAngles = eulerFromQuat(local); }

void setWorldRotation(SceneObject& object, Quaternion world) {
  // World is parent * local, so the parent's inverse goes on the left.
  if (const SceneObject* p = object.parent())
    setLocalRotation(object, inverse(worldRotation(*p)) * world);
  else
    setLocalRotation(object, world);
}

void setWorldPosition(SceneObject& object, Vec3 world) {
  const SceneObject* p = object.parent();
  // With the parent at x = 3, a world x of 10 is stored as 7.
  object.transform().localPosition = p ? world - p->position() : world;
}

}  // namespace engine::motion
