/*
 * Overloads of add, sub, scale and snap give numbers, vectors, colours and rectangles one set of
 * operations, so lerp is written once as a template and picks its arithmetic by argument type.
 * They work component by component on copies and share no state. For lerp to take another type,
 * that type needs its own add, sub and scale here.
 */
#pragma once
// Arithmetic on the value types tweens animate (numbers, vectors, colours, rectangles): the
// straight-line blend, sums and differences, and rounding for snapping tweens.

#include <cmath>
#include <type_traits>

#include "engine/core/Math.h"

namespace engine::motion::values {

inline float add(float a, float b) { return a + b; }
inline float sub(float a, float b) { return a - b; }
inline float scale(float a, float s) { return a * s; }
// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
inline float snap(float a) { return std::round(a); }

inline Vec2 add(Vec2 a, Vec2 b) { return a + b; }
inline Vec2 sub(Vec2 a, Vec2 b) { return a - b; }
inline Vec2 scale(Vec2 a, float s) { return a * s; }
inline Vec2 snap(Vec2 a) { return {std::round(a.x), std::round(a.y)}; }

inline Vec3 add(Vec3 a, Vec3 b) { return a + b; }
inline Vec3 sub(Vec3 a, Vec3 b) { return a - b; }
inline Vec3 scale(Vec3 a, float s) { return a * s; }
inline Vec3 snap(Vec3 a) { return {std::round(a.x), std::round(a.y), std::round(a.z)}; }

inline Vec4 add(Vec4 a, Vec4 b) { return a + b; }
inline Vec4 sub(Vec4 a, Vec4 b) { return a - b; }
inline Vec4 scale(Vec4 a, float s) { return a * s; }
inline Vec4 snap(Vec4 a) { return {std::round(a.x), std::round(a.y), std::round(a.z), std::round(a.w)}; }

inline Color add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
inline Color sub(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
inline Color scale(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
inline Color snap(Color a) { return a; }  // colours are never rounded

// A sum of components, not a union of areas: width and height are added just as x and y are.
inline Rect add(Rect a, Rect b) { return {a.x + b.x, a.y + b.y, a.width + b.width, a.height + b.height}; }
inline Rect sub(Rect a, Rect b) { return {a.x - b.x, a.y - b.y, a.width - b.width, a.height - b.height}; }
inline Rect scale(Rect a, float s) { return {a.x * s, a.y * s, a.width * s, a.height * s}; }
inline Rect snap(Rect a) { return {std::round(a.x), std::round(a.y), std::round(a.width), std::round(a.height)}; }

// Exactly `a` at 0 and exactly `b` at 1; beyond 0..1 it extrapolates (eases that overshoot).
template <class V>
V lerp(const V& a, const V& b, float t) {
  // The ends are returned untouched because the formula below can miss them: with floats 1e8 and
  // 1, b - a rounds to -1e8, so t = 1 would give 0 instead of 1.
  if (t == 0) return a;
  if (t == 1) return b;
  // From 10 to 20, t = 1.1 gives 21.
  return add(a, scale(sub(b, a), t));
}

template <class V>
V zero() {
  // Colour is spelled out so that all four components are 0, alpha included, whatever its own
  // defaults are.
  if constexpr (std::is_same_v<V, Color>)
    return Color{0, 0, 0, 0};
  else
    return V{};
}

}  // namespace engine::motion::values
