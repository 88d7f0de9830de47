#pragma once
// Rotation arithmetic for the engine's transforms, on engine::Quaternion, under the names the
// tween library uses; the arithmetic itself is the core's (engine/core/VectorMath.h). Euler
// angles are degrees (x, y, z) applied about z first, then x, then y (q = qy * qx * qz), as
// Quaternion::euler has them; angles read back from a quaternion lie in [0, 360).

#include "engine/core/Math.h"
#include "engine/core/VectorMath.h"

namespace engine::motion {

inline Quaternion quatFromEuler(Vec3 degrees) { return Quaternion::euler(degrees); }
inline Vec3 eulerFromQuat(Quaternion q) { return q.eulerAngles(); }
// a * b: b is applied first, then a.
using engine::inverse;
using engine::normalized;
using engine::operator*;
// Along the shorter arc; t beyond 0..1 carries on along the same arc.
inline Quaternion slerp(Quaternion a, Quaternion b, float t) { return slerpUnclamped(a, b, t); }
// The angle between two rotations in degrees (0..180).
inline float angleBetween(Quaternion a, Quaternion b) { return angle(a, b); }

}  // namespace engine::motion
