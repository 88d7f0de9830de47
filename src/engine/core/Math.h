#pragma once
// Small value types shared by the engine layer: vectors, rectangles, bounds, colours.
// Their arithmetic (products, rotations of vectors, slerp, ...) is in engine/core/VectorMath.h.

#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
  Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  static Vec3 one() { return {1, 1, 1}; }
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(const Vec4&, const Vec4&) = default;
  Vec4 operator+(const Vec4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  Vec4 operator-(const Vec4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// An axis-aligned box given by its centre and half size.
struct Bounds {
  Vec3 center;
  Vec3 extents;
  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace engine

namespace engine {

// A rotation as a unit quaternion (x, y, z, w); identity by default.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  friend bool operator==(const Quaternion&, const Quaternion&) = default;

  static Quaternion identity() { return {}; }
  // Rotation by Euler angles in degrees, applied z, then x, then y.
  static Quaternion euler(Vec3 degrees) {
    const float k = 3.14159265358979f / 360.0f;
    const float cx = std::cos(degrees.x * k), sx = std::sin(degrees.x * k);
    const float cy = std::cos(degrees.y * k), sy = std::sin(degrees.y * k);
    const float cz = std::cos(degrees.z * k), sz = std::sin(degrees.z * k);
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
  }
  // The same rotation as Euler angles in degrees (z, then x, then y), each in [0, 360).
  Vec3 eulerAngles() const {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n == 0) return {};
    const float qx = x / n, qy = y / n, qz = z / n, qw = w / n;
    const float toDeg = 180.0f / 3.14159265358979f;
    float sinX = 2 * (qw * qx - qy * qz);
    sinX = sinX > 1 ? 1 : (sinX < -1 ? -1 : sinX);
    Vec3 e;
    e.x = std::asin(sinX) * toDeg;
    if (std::fabs(sinX) > 0.9999f) {
      // Looking straight up or down: put the whole roll into y.
      e.y = std::atan2(2 * (qw * qy - qx * qz), 1 - 2 * (qy * qy + qz * qz)) * toDeg;
      e.z = 0;
    } else {
      e.y = std::atan2(2 * (qw * qy + qx * qz), 1 - 2 * (qx * qx + qy * qy)) * toDeg;
      e.z = std::atan2(2 * (qw * qz + qx * qy), 1 - 2 * (qx * qx + qz * qz)) * toDeg;
    }
    auto wrap = [](float a) {
      a = std::fmod(a, 360.0f);
      return a < 0 ? a + 360.0f : a;
    };
    return {wrap(e.x), wrap(e.y), wrap(e.z)};
  }
};

}  // namespace engine
