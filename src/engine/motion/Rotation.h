#pragma once
// Rotation arithmetic for the engine's transforms, on engine::Quaternion. Euler angles are
// degrees (x, y, z) applied about z first, then x, then y (q = qy * qx * qz), as
// Quaternion::euler has them; angles read back from a quaternion lie in [0, 360).

#include "engine/core/Math.h"

namespace engine::motion {

Quaternion quatFromEuler(Vec3 degrees);
Vec3 eulerFromQuat(Quaternion q);
// a * b: b is applied first, then a.
Quaternion operator*(const Quaternion& a, const Quaternion& b);
Quaternion inverse(Quaternion q);
Quaternion normalized(Quaternion q);
// Along the shorter arc; t beyond 0..1 carries on along the same arc.
Quaternion slerp(Quaternion a, Quaternion b, float t);
// The angle between two rotations in degrees (0..180).
float angleBetween(Quaternion a, Quaternion b);

}  // namespace engine::motion
