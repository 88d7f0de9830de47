/*
 * Quaternion products, inverses, blending and angle measuring, with Euler conversion left to
 * Quaternion itself. Blending and measuring normalise their inputs first, and a length of zero
 * gives a default Quaternion instead of a division by zero.
 */
#include "engine/motion/Rotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::motion {

namespace {
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
}  // namespace

Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Dividing by the squared length makes this right for quaternions that are not of unit length too.
Quaternion inverse(Quaternion q) {
  float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (n <= 0) return {};
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion normalized(Quaternion q) {
  float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(n > 0) || !std::isfinite(n)) return {};
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Quaternion quatFromEuler(Vec3 degrees) { return Quaternion::euler(degrees); }

Vec3 eulerFromQuat(Quaternion q) { return q.eulerAngles(); }

Quaternion slerp(Quaternion a, Quaternion b, float t) {
  a = normalized(a);
  b = normalized(b);
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping one takes the shorter arc.
  if (dot < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  // Near a dot of 1 the sine below approaches 0, so a normalised straight blend replaces the
  // division by it.
  if (dot > 0.9995f) {
    return normalized({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
  }
  float theta = std::acos(std::clamp(dot, -1.0f, 1.0f));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float angleBetween(Quaternion a, Quaternion b) {
  a = normalized(a);
  b = normalized(b);
  float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  // The dot is the cosine of half the angle: 0.7071 gives 45, doubled to 90 degrees. Rounding may
  // push it above 1, where acos gives NaN.
  return 2.0f * std::acos(std::min(dot, 1.0f)) * kRadToDeg;
}

}  // namespace engine::motion
