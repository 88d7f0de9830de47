#pragma once
// World placement of scene objects as this engine defines it: a world position is the sum of
// the parents' local positions (rotation and scale do not move children), and a world rotation
// composes the parents' local rotations.

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine::motion {

Quaternion localRotation(const SceneObject& object);
Quaternion worldRotation(const SceneObject& object);
// Stores the rotation as local Euler angles, relative to the parents' rotation.
void setWorldRotation(SceneObject& object, Quaternion world);
void setLocalRotation(SceneObject& object, Quaternion local);
void setWorldPosition(SceneObject& object, Vec3 world);

}  // namespace engine::motion
