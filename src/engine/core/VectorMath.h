#pragma once
// Arithmetic on the value types of Math.h (what scripts do with vectors, rotations,
// colours, rectangles and boxes), and rays. Angles are in degrees; a rotation turns a
// vector as q v q⁻¹. Normalising a zero vector gives the zero vector.

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDegreesPerRadian = 180.0f / kPi;

// --- vectors --------------------------------------------------------------------------

inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float dot(Vec4 a, Vec4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

template <class V>
float length(V v) {
  return std::sqrt(dot(v, v));
}
template <class V>
V normalized(V v) {
  const float n = length(v);
  return n > 1e-12f ? v * (1.0f / n) : V{};
}
template <class V>
float distance(V a, V b) {
  return length(a - b);
}
// a + (b - a) t, with t clamped to 0..1.
template <class V>
V lerp(V a, V b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return a + (b - a) * t;
}
// The angle between two vectors, 0..180 degrees (0 when either is zero).
template <class V>
float angle(V a, V b) {
  const float n = length(a) * length(b);
  if (n < 1e-12f) return 0;
  return std::acos(std::clamp(dot(a, b) / n, -1.0f, 1.0f)) * kDegreesPerRadian;
}
inline Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
inline Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vec4 scale(Vec4 a, Vec4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
inline Vec3 minOf(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
inline Vec3 maxOf(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
// Moves `from` towards `to` by at most `maxStep`, never past it.
inline Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
  const Vec3 d = to - from;
  const float n = length(d);
  if (n <= maxStep || n < 1e-12f) return to;
  return from + d * (maxStep / n);
}

// --- rotations ------------------------------------------------------------------------

// The rotation a then b: (a * b) turns a vector by b first, then by a.
inline Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline float dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// The identity for a zero or non-finite quaternion.
inline Quaternion normalized(const Quaternion& q) {
  const float n = std::sqrt(dot(q, q));
  return n > 1e-12f && std::isfinite(n) ? Quaternion{q.x / n, q.y / n, q.z / n, q.w / n} : Quaternion::identity();
}
inline Quaternion inverse(const Quaternion& q) {
  const float n = dot(q, q);
  if (n < 1e-12f) return Quaternion::identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}
// Turns `v` by `q` (q is normalised first).
inline Vec3 rotate(const Quaternion& q, Vec3 v) {
  const Quaternion u = normalized(q);
  const Vec3 axis{u.x, u.y, u.z};
  const Vec3 t = cross(axis, v) * 2.0f;
  return v + t * u.w + cross(axis, t);
}
// A rotation by `degrees` about `axis` (the identity for a zero axis).
inline Quaternion angleAxis(float degrees, Vec3 axis) {
  const Vec3 a = normalized(axis);
  if (length(a) < 0.5f) return Quaternion::identity();
  const float h = degrees / kDegreesPerRadian / 2;
  const float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}
// The angle between two rotations, 0..180 degrees.
inline float angle(const Quaternion& a, const Quaternion& b) {
  const float d = std::min(std::fabs(dot(normalized(a), normalized(b))), 1.0f);
  return 2.0f * std::acos(d) * kDegreesPerRadian;
}
// The shortest-path interpolation between two rotations; t beyond 0..1 carries on along the
// same arc (an easing that overshoots turns past its end).
inline Quaternion slerpUnclamped(const Quaternion& from, const Quaternion& to, float t) {
  Quaternion a = normalized(from), b = normalized(to);
  float d = dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) {
    return normalized(Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                                 a.w + (b.w - a.w) * t});
  }
  const float theta = std::acos(std::min(d, 1.0f));
  const float sa = std::sin((1 - t) * theta) / std::sin(theta);
  const float sb = std::sin(t * theta) / std::sin(theta);
  return {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb};
}
// The same with t clamped to 0..1.
inline Quaternion slerp(const Quaternion& from, const Quaternion& to, float t) {
  return slerpUnclamped(from, to, std::clamp(t, 0.0f, 1.0f));
}

// --- colours --------------------------------------------------------------------------

inline Color operator+(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
inline Color operator-(const Color& a, const Color& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
inline Color operator*(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
inline Color operator*(const Color& a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
inline Color lerp(const Color& a, const Color& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return a + (b - a) * t;
}

// --- rectangles and boxes -------------------------------------------------------------

// Inside or on the edge of the rectangle.
inline bool contains(const Rect& r, Vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}
inline bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
inline Vec2 center(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

inline bool contains(const Bounds& b, Vec3 p) {
  const Vec3 lo = b.min(), hi = b.max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}
inline bool intersects(const Bounds& a, const Bounds& b) {
  const Vec3 alo = a.min(), ahi = a.max(), blo = b.min(), bhi = b.max();
  return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y && alo.z <= bhi.z && blo.z <= ahi.z;
}
// The box grown to hold `p`.
inline Bounds encapsulate(const Bounds& b, Vec3 p) {
  const Vec3 lo = minOf(b.min(), p), hi = maxOf(b.max(), p);
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// A half line from `origin` along `direction` (kept normalised).
struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, 1};
  Ray() = default;
  Ray(Vec3 o, Vec3 d) : origin(o), direction(normalized(d)) {}
  Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

// The distance along the ray at which it enters the box (0 when it starts inside), or a
// negative number when it misses.
inline float intersectRay(const Bounds& b, const Ray& ray) {
  const Vec3 lo = b.min(), hi = b.max();
  float tMin = 0, tMax = 1e30f;
  const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < l[i] || o[i] > h[i]) return -1;
      continue;
    }
    float t1 = (l[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tMin = std::max(tMin, t1);
    tMax = std::min(tMax, t2);
    if (tMin > tMax) return -1;
  }
  return tMin;
}

}  // namespace engine
