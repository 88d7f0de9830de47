#pragma once
// Rotation arithmetic for the engine's transforms. Euler angles are degrees (x, y, z) applied
// about z first, then x, then y: q = qy * qx * qz. Angles read back from a quaternion lie in
// (-180, 180], with x in [-90, 90].

#include "engine/core/Math.h"

namespace engine::motion {

Quat quatFromEuler(Vec3 degrees);
Vec3 eulerFromQuat(Quat q);
// a * b: b is applied first, then a.
Quat operator*(const Quat& a, const Quat& b);
Quat inverse(Quat q);
Quat normalized(Quat q);
// Along the shorter arc; t beyond 0..1 carries on along the same arc.
Quat slerp(Quat a, Quat b, float t);
// The angle between two rotations in degrees (0..180).
float angleBetween(Quat a, Quat b);
// An angle folded into (-180, 180].
float wrapDegrees(float degrees);

}  // namespace engine::motion
