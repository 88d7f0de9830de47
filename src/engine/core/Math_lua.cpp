// The engine's value types for scripts: vectors, rotations, colours, rectangles, boxes and
// rays, with their arithmetic as methods, static functions and Lua operators. Values are
// copied when they cross into Lua; a field read from an object (obj.transform.localPosition)
// is a live view of that object's value.

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/VectorMath.h"
#include "engine/lua/Publish.h"

namespace engine {

namespace {

std::string format(std::initializer_list<float> parts) {
  std::string out = "(";
  char buf[32];
  bool first = true;
  for (float v : parts) {
    // Passing the size of buf keeps snprintf inside it whatever the number. The sign of zero
    // survives, so a negated 0 prints as -0.00 although it compares equal to 0.
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    // The separator goes before a number, not after it, which leaves no trailing comma to remove
    // at the end.
    out += (first ? "" : ", ") + std::string(buf);
    first = false;
  }
  return out + ")";
}

// Division by a number, which scripts may divide by zero as Lua numbers do (inf, nan).
template <class V>
V divided(const V& v, float s) {
  // One division, then the type's own operator* does the parts, so this works for any V that can
  // be multiplied by a float. With s = 0 the factor is inf: (1, 0) / 0 gives (inf, nan), since 0 *
  // inf is nan. Because the reciprocal is rounded first, the result can differ in the last bit
  // from dividing the parts one by one.
  return v * (1.0f / s);
}

// == between a value and anything: false for another kind instead of an error.
template <class V>
bool sameValue(const V& a, const lua::LuaRef& b) {
  // The second operand arrives as a LuaRef so that a value of another kind still gets this far,
  // and the conversion to V happens inside the try. The comparison is V's own operator==, which is
  // exact part by part with no tolerance: results of float arithmetic that differ in the last bit
  // are unequal, and so are two values holding nan in the same place.
  try {
    return a == b.as<V>();
  } catch (const std::exception&) {
    // A failed conversion means the operand is of another kind, which is an answer and not an
    // error for a script.
    return false;
  }
}

}  // namespace

// Publishes one type per chained call. The operations are wrapped in lambdas because names such as
// dot, lerp and angle are used with several types, and the parameter types of the lambda pick the
// right overload. A property given one function has just a getter; a second function, as for
// Quaternion's eulerAngles, is its setter. The text beside an entry describes it to script
// authors, so change it together with the behaviour.
void publishMath(lua::Publisher& lua) {
  // __mul is published twice because Lua looks for the handler on either operand: v * 2 and 2 * v
  // both end up here, with the arguments in the order written. No version takes two vectors; Scale
  // multiplies part by part instead. sqrMagnitude is the dot product of the vector with itself, so
  // (3, 4) gives 9 + 16 = 25 without a square root, enough for comparing lengths. The static
  // properties build their value on each read, so a script that changes the one it got does not
  // change the constant.
  lua.publish<Vec2>("Vec2", "Two numbers: a point, a direction or a size in 2D.")
      .factory([] { return Vec2{}; }, "Vec2.New(): (0, 0).")
      .factory([](float x, float y) { return Vec2{x, y}; }, "Vec2.New(x, y).", {"x", "y"})
      .field("x", &Vec2::x, "The first number.")
      .field("y", &Vec2::y, "The second number.")
      .property("magnitude", [](const Vec2& v) { return length(v); }, "Its length.")
      .property("sqrMagnitude", [](const Vec2& v) { return dot(v, v); }, "Its length squared.")
      .property("normalized", [](const Vec2& v) { return normalized(v); }, "The same direction with length 1 (zero stays zero).")
      .staticProperty("zero", [] { return Vec2{}; }, "(0, 0), a new value each time.")
      .staticProperty("one", [] { return Vec2{1, 1}; }, "(1, 1).")
      .staticProperty("up", [] { return Vec2{0, 1}; }, "(0, 1).")
      .staticProperty("right", [] { return Vec2{1, 0}; }, "(1, 0).")
      .staticMethod("Dot", [](Vec2 a, Vec2 b) { return dot(a, b); }, "The dot product.", {"a", "b"})
      .staticMethod("Distance", [](Vec2 a, Vec2 b) { return distance(a, b); }, "The distance between two points.",
                    {"a", "b"})
      .staticMethod("Lerp", [](Vec2 a, Vec2 b, float t) { return lerp(a, b, t); }, "a + (b - a) * t, t clamped to 0..1.",
                    {"a", "b", "t"})
      .staticMethod("Angle", [](Vec2 a, Vec2 b) { return angle(a, b); }, "The angle between two directions in degrees, 0..180.",
                    {"a", "b"})
      .staticMethod("Scale", [](Vec2 a, Vec2 b) { return scale(a, b); }, "The numbers multiplied one by one.",
                    {"a", "b"})
      .metamethod("__add", [](Vec2 a, Vec2 b) { return a + b; }, "a + b.")
      .metamethod("__sub", [](Vec2 a, Vec2 b) { return a - b; }, "a - b.")
      .metamethod("__mul", [](Vec2 a, float s) { return a * s; }, "v * number.")
      .metamethod("__mul", [](float s, Vec2 a) { return a * s; }, "number * v.")
      .metamethod("__div", [](Vec2 a, float s) { return divided(a, s); }, "v / number.")
      .metamethod("__unm", [](Vec2 a) { return a * -1.0f; }, "-v.")
      .metamethod("__eq", [](const Vec2& a, const lua::LuaRef& b) { return sameValue(a, b); }, "Equal numbers.")
      .metamethod("__tostring", [](Vec2 a) { return format({a.x, a.y}); }, "\"(x, y)\" with two decimals.");

  // The named directions come in opposite pairs along the axes: right and left on x, up and down
  // on y, forward and back on z. Negating one gives the other under ==: -Vec3.up is (-0, -1, -0),
  // and -0 equals 0, so it equals Vec3.down, though it prints as "(-0.00, -1.00, -0.00)". Angles,
  // as used by Quaternion's Euler and eulerAngles, are plain Vec3 values in degrees, so adding or
  // scaling them works on the numbers and does not combine rotations.
  lua.publish<Vec3>("Vec3", "Three numbers: a position, a direction, angles in degrees or a scale.")
      .factory([] { return Vec3{}; }, "Vec3.New(): (0, 0, 0).")
      .factory([](float x, float y, float z) { return Vec3{x, y, z}; }, "Vec3.New(x, y, z).", {"x", "y", "z"})
      .field("x", &Vec3::x, "The first number.")
      .field("y", &Vec3::y, "The second number.")
      .field("z", &Vec3::z, "The third number.")
      .property("magnitude", [](const Vec3& v) { return length(v); }, "Its length.")
      .property("sqrMagnitude", [](const Vec3& v) { return dot(v, v); }, "Its length squared.")
      .property("normalized", [](const Vec3& v) { return normalized(v); }, "The same direction with length 1 (zero stays zero).")
      .staticProperty("zero", [] { return Vec3{}; }, "(0, 0, 0), a new value each time.")
      .staticProperty("one", [] { return Vec3::one(); }, "(1, 1, 1).")
      .staticProperty("up", [] { return Vec3{0, 1, 0}; }, "(0, 1, 0).")
      .staticProperty("down", [] { return Vec3{0, -1, 0}; }, "(0, -1, 0).")
      .staticProperty("left", [] { return Vec3{-1, 0, 0}; }, "(-1, 0, 0).")
      .staticProperty("right", [] { return Vec3{1, 0, 0}; }, "(1, 0, 0).")
      .staticProperty("forward", [] { return Vec3{0, 0, 1}; }, "(0, 0, 1): where cameras look.")
      .staticProperty("back", [] { return Vec3{0, 0, -1}; }, "(0, 0, -1).")
      .staticMethod("Dot", [](Vec3 a, Vec3 b) { return dot(a, b); }, "The dot product.", {"a", "b"})
      .staticMethod("Cross", [](Vec3 a, Vec3 b) { return cross(a, b); }, "The cross product.", {"a", "b"})
      .staticMethod("Distance", [](Vec3 a, Vec3 b) { return distance(a, b); }, "The distance between two points.",
                    {"a", "b"})
      .staticMethod("Lerp", [](Vec3 a, Vec3 b, float t) { return lerp(a, b, t); }, "a + (b - a) * t, t clamped to 0..1.",
                    {"a", "b", "t"})
      .staticMethod("Angle", [](Vec3 a, Vec3 b) { return angle(a, b); }, "The angle between two directions in degrees, 0..180.",
                    {"a", "b"})
      .staticMethod("Scale", [](Vec3 a, Vec3 b) { return scale(a, b); }, "The numbers multiplied one by one.",
                    {"a", "b"})
      .staticMethod("Min", [](Vec3 a, Vec3 b) { return minOf(a, b); }, "The smaller number of each pair.", {"a", "b"})
      .staticMethod("Max", [](Vec3 a, Vec3 b) { return maxOf(a, b); }, "The larger number of each pair.", {"a", "b"})
      .staticMethod("MoveTowards", [](Vec3 from, Vec3 to, float step) { return moveTowards(from, to, step); },
                    "from moved towards to by at most step, never past it.", {"from", "to", "step"})
      .metamethod("__add", [](Vec3 a, Vec3 b) { return a + b; }, "a + b.")
      .metamethod("__sub", [](Vec3 a, Vec3 b) { return a - b; }, "a - b.")
      .metamethod("__mul", [](Vec3 a, float s) { return a * s; }, "v * number.")
      .metamethod("__mul", [](float s, Vec3 a) { return a * s; }, "number * v.")
      .metamethod("__div", [](Vec3 a, float s) { return divided(a, s); }, "v / number.")
      .metamethod("__unm", [](Vec3 a) { return a * -1.0f; }, "-v.")
      .metamethod("__eq", [](const Vec3& a, const lua::LuaRef& b) { return sameValue(a, b); }, "Equal numbers.")
      .metamethod("__tostring", [](Vec3 a) { return format({a.x, a.y, a.z}); }, "\"(x, y, z)\" with two decimals.");

  // The operators treat w like the other three parts, with no division by it. A point (1, 2, 3, 1)
  // times 2 is (2, 4, 6, 2), and the sum of two points with w = 1 has w = 2, so a script using
  // homogeneous points must look after w itself. The set is smaller than Vec3's: there is no
  // sqrMagnitude, for which Dot(v, v) serves, and no Distance, Angle or Scale.
  lua.publish<Vec4>("Vec4", "Four numbers, as a material vector or a homogeneous point.")
      .factory([] { return Vec4{}; }, "Vec4.New(): (0, 0, 0, 0).")
      .factory([](float x, float y, float z, float w) { return Vec4{x, y, z, w}; }, "Vec4.New(x, y, z, w).",
               {"x", "y", "z", "w"})
      .field("x", &Vec4::x, "The first number.")
      .field("y", &Vec4::y, "The second number.")
      .field("z", &Vec4::z, "The third number.")
      .field("w", &Vec4::w, "The fourth number.")
      .property("magnitude", [](const Vec4& v) { return length(v); }, "Its length.")
      .property("normalized", [](const Vec4& v) { return normalized(v); }, "The same direction with length 1 (zero stays zero).")
      .staticProperty("zero", [] { return Vec4{}; }, "(0, 0, 0, 0), a new value each time.")
      .staticProperty("one", [] { return Vec4{1, 1, 1, 1}; }, "(1, 1, 1, 1).")
      .staticMethod("Dot", [](Vec4 a, Vec4 b) { return dot(a, b); }, "The dot product.", {"a", "b"})
      .staticMethod("Lerp", [](Vec4 a, Vec4 b, float t) { return lerp(a, b, t); }, "a + (b - a) * t, t clamped to 0..1.",
                    {"a", "b", "t"})
      .metamethod("__add", [](Vec4 a, Vec4 b) { return a + b; }, "a + b.")
      .metamethod("__sub", [](Vec4 a, Vec4 b) { return a - b; }, "a - b.")
      .metamethod("__mul", [](Vec4 a, float s) { return a * s; }, "v * number.")
      .metamethod("__mul", [](float s, Vec4 a) { return a * s; }, "number * v.")
      .metamethod("__div", [](Vec4 a, float s) { return divided(a, s); }, "v / number.")
      .metamethod("__unm", [](Vec4 a) { return a * -1.0f; }, "-v.")
      .metamethod("__eq", [](const Vec4& a, const lua::LuaRef& b) { return sameValue(a, b); }, "Equal numbers.")
      .metamethod("__tostring", [](Vec4 a) { return format({a.x, a.y, a.z, a.w}); }, "\"(x, y, z, w)\" with two decimals.");

  // New and the four fields store the numbers as given, without normalising. The eulerAngles
  // getter divides by the length first, so (0, 0, 0, 2) still reads as no rotation, and all zeros
  // read as (0, 0, 0). Setting eulerAngles replaces all four parts. What is read back is the same
  // rotation but not always the same numbers: x comes from an arcsine, so (100, 0, 0) reads as
  // about (80, 180, 180), and -90 about x reads as 270. Scripts that step an angle should keep
  // their own copy.
  lua.publish<Quaternion>("Quaternion", "A rotation as a unit quaternion (x, y, z, w).")
      .factory([] { return Quaternion::identity(); }, "Quaternion.New(): no rotation.")
      .factory([](float x, float y, float z, float w) { return Quaternion{x, y, z, w}; }, "Quaternion.New(x, y, z, w).",
               {"x", "y", "z", "w"})
      .field("x", &Quaternion::x, "The x part.")
      .field("y", &Quaternion::y, "The y part.")
      .field("z", &Quaternion::z, "The z part.")
      .field("w", &Quaternion::w, "The w part.")
      .property("eulerAngles", [](const Quaternion& q) { return q.eulerAngles(); },
                [](Quaternion& q, Vec3 e) { q = Quaternion::euler(e); },
                "The same rotation as Euler angles in degrees (z, then x, then y), each in 0..360.")
      .property("normalized", [](const Quaternion& q) { return normalized(q); }, "The rotation with length 1.")
      .staticProperty("identity", [] { return Quaternion::identity(); }, "No rotation, a new value each time.")
      .staticMethod("Euler", [](float x, float y, float z) { return Quaternion::euler({x, y, z}); },
                    "The rotation by Euler angles in degrees, applied z, then x, then y.", {"x", "y", "z"})
      .staticMethod("Euler", [](Vec3 e) { return Quaternion::euler(e); }, "The same from a Vec3 of angles.", {"euler"})
      .staticMethod("AngleAxis", [](float degrees, Vec3 axis) { return angleAxis(degrees, axis); },
                    "The rotation by degrees about an axis (none for a zero axis).", {"degrees", "axis"})
      .staticMethod("Inverse", [](const Quaternion& q) { return inverse(q); }, "The rotation that undoes q.",
                    {"rotation"})
      .staticMethod("Dot", [](const Quaternion& a, const Quaternion& b) { return dot(a, b); }, "The dot product.",
                    {"a", "b"})
      .staticMethod("Angle", [](const Quaternion& a, const Quaternion& b) { return angle(a, b); },
                    "The angle between two rotations in degrees, 0..180.", {"a", "b"})
      .staticMethod("Slerp", [](const Quaternion& a, const Quaternion& b, float t) { return slerp(a, b, t); },
                    "The rotation t of the way from a to b along the shortest arc, t clamped to 0..1.", {"a", "b", "t"})
      .metamethod("__mul", [](const Quaternion& a, const Quaternion& b) { return a * b; },
                  "a * b: the rotation b, then a.")
      .metamethod("__mul", [](const Quaternion& q, Vec3 v) { return rotate(q, v); }, "q * v: v turned by q.")
      .metamethod("__eq", [](const Quaternion& a, const lua::LuaRef& b) { return sameValue(a, b); }, "Equal numbers.")
      .metamethod("__tostring", [](const Quaternion& q) { return format({q.x, q.y, q.z, q.w}); },
                  "\"(x, y, z, w)\" with two decimals.");

  // Parts are stored as given and not clamped to 0..1 by the factories or fields. The three-number
  // factory sets alpha to 1, and the empty one is white because Color's members default to 1.
  // Unlike the vectors, two colours can be multiplied, which tints one by the other; there is no
  // division or negation, so halving is c * 0.5. Yellow is a slightly warm (1, 0.92, 0.016), hence
  // Color.yellow == Color.New(1, 1, 0) is false, and it prints as "(1.00, 0.92, 0.02, 1.00)".
  lua.publish<Color>("Color", "A colour: red, green, blue and alpha, each 0..1.")
      .factory([] { return Color{}; }, "Color.New(): opaque white.")
      .factory([](float r, float g, float b) { return Color{r, g, b, 1}; }, "Color.New(r, g, b): opaque.",
               {"r", "g", "b"})
      .factory([](float r, float g, float b, float a) { return Color{r, g, b, a}; }, "Color.New(r, g, b, a).",
               {"r", "g", "b", "a"})
      .field("r", &Color::r, "Red.")
      .field("g", &Color::g, "Green.")
      .field("b", &Color::b, "Blue.")
      .field("a", &Color::a, "Alpha: 0 is clear, 1 opaque.")
      .staticProperty("white", [] { return Color{1, 1, 1, 1}; }, "(1, 1, 1, 1), a new value each time.")
      .staticProperty("black", [] { return Color{0, 0, 0, 1}; }, "(0, 0, 0, 1).")
      .staticProperty("red", [] { return Color{1, 0, 0, 1}; }, "(1, 0, 0, 1).")
      .staticProperty("green", [] { return Color{0, 1, 0, 1}; }, "(0, 1, 0, 1).")
      .staticProperty("blue", [] { return Color{0, 0, 1, 1}; }, "(0, 0, 1, 1).")
      .staticProperty("yellow", [] { return Color{1, 0.92f, 0.016f, 1}; }, "(1, 0.92, 0.016, 1).")
      .staticProperty("gray", [] { return Color{0.5f, 0.5f, 0.5f, 1}; }, "(0.5, 0.5, 0.5, 1).")
      .staticProperty("clear", [] { return Color{0, 0, 0, 0}; }, "(0, 0, 0, 0).")
      .staticMethod("Lerp", [](const Color& a, const Color& b, float t) { return lerp(a, b, t); },
                    "a + (b - a) * t, t clamped to 0..1.", {"a", "b", "t"})
      .metamethod("__add", [](const Color& a, const Color& b) { return a + b; }, "a + b, part by part.")
      .metamethod("__sub", [](const Color& a, const Color& b) { return a - b; }, "a - b, part by part.")
      .metamethod("__mul", [](const Color& a, const Color& b) { return a * b; }, "a * b, part by part.")
      .metamethod("__mul", [](const Color& a, float s) { return a * s; }, "c * number.")
      .metamethod("__mul", [](float s, const Color& a) { return a * s; }, "number * c.")
      .metamethod("__eq", [](const Color& a, const lua::LuaRef& b) { return sameValue(a, b); }, "Equal parts.")
      .metamethod("__tostring", [](const Color& c) { return format({c.r, c.g, c.b, c.a}); },
                  "\"(r, g, b, a)\" with two decimals.");

  // The corner and the size are what is stored; the edges are worked out on reading and have no
  // setters. Rect.New(10, 20, 30, 40) has xMax 10 + 30 = 40 and yMax 20 + 40 = 60. Setting x
  // therefore moves the whole rectangle, while setting width moves just the right edge. A negative
  // width or height is kept as it is, which puts xMax below xMin or yMax below yMin.
  lua.publish<Rect>("Rect", "A rectangle from its lower left corner (x, y) with a width and a height.")
      .factory([] { return Rect{}; }, "Rect.New(): all 0.")
      .factory([](float x, float y, float w, float h) { return Rect{x, y, w, h}; }, "Rect.New(x, y, width, height).",
               {"x", "y", "w", "h"})
      .field("x", &Rect::x, "Left.")
      .field("y", &Rect::y, "Bottom.")
      .field("width", &Rect::width, "Width.")
      .field("height", &Rect::height, "Height.")
      .property("xMin", [](const Rect& r) { return r.x; }, "Left edge.")
      .property("yMin", [](const Rect& r) { return r.y; }, "Bottom edge.")
      .property("xMax", [](const Rect& r) { return r.x + r.width; }, "Right edge.")
      .property("yMax", [](const Rect& r) { return r.y + r.height; }, "Top edge.")
      .property("center", [](const Rect& r) { return center(r); }, "The middle point.")
      .property("size", [](const Rect& r) { return Vec2{r.width, r.height}; }, "Width and height.")
      .method("Contains", [](const Rect& r, Vec2 p) { return contains(r, p); }, "Whether a point lies inside or on the edge.",
              {"point"})
      .method("Overlaps", [](const Rect& a, const Rect& b) { return overlaps(a, b); }, "Whether two rectangles share an area.",
              {"other"})
      .metamethod("__eq", [](const Rect& a, const lua::LuaRef& b) { return sameValue(a, b); }, "Equal numbers.")
      .metamethod("__tostring", [](const Rect& r) { return format({r.x, r.y, r.width, r.height}); },
                  "\"(x, y, width, height)\" with two decimals.");

  // Scripts give the whole size, the struct keeps half of it, so the factory and the size setter
  // both multiply by 0.5. A size of (2, 4, 6) at the origin is stored as extents (1, 2, 3), with
  // min (-1, -2, -3) and max (1, 2, 3). Setting size or extents leaves the centre in place.
  // Encapsulate changes the box it is called on, by assigning the result back through the
  // reference. No __eq is published here: Bounds has no operator== in Math.h, which sameValue
  // would need.
  lua.publish<Bounds>("Bounds", "An axis-aligned box: its centre and its half size (extents).")
      .factory([] { return Bounds{}; }, "Bounds.New(): an empty box at the origin.")
      .factory([](Vec3 center, Vec3 size) { return Bounds{center, size * 0.5f}; }, "Bounds.New(center, size).",
               {"center", "size"})
      .field("center", &Bounds::center, "The middle point.")
      .field("extents", &Bounds::extents, "Half the size.")
      .property("size", [](const Bounds& b) { return b.size(); }, [](Bounds& b, Vec3 s) { b.extents = s * 0.5f; },
                "The whole size.")
      .property("min", [](const Bounds& b) { return b.min(); }, "The corner with the smallest numbers.")
      .property("max", [](const Bounds& b) { return b.max(); }, "The corner with the largest numbers.")
      .method("Contains", [](const Bounds& b, Vec3 p) { return contains(b, p); }, "Whether a point lies inside or on the box.",
              {"point"})
      .method("Intersects", [](const Bounds& a, const Bounds& b) { return intersects(a, b); }, "Whether two boxes touch or overlap.",
              {"other"})
      .method("Encapsulate", [](Bounds& b, Vec3 p) { b = encapsulate(b, p); }, "Grows the box to hold a point.",
              {"point"})
      .method("IntersectRay", [](const Bounds& b, const Ray& r) -> std::optional<float> {
                // A negative distance stands for a miss. Turning it into nil lets a script write
                // "if d then", which also holds for a box the ray starts in, since 0 counts as
                // true in Lua.
                const float d = intersectRay(b, r);
                // The lambda names its return type because nullopt and a float would otherwise
                // give two different ones.
                if (d < 0) return std::nullopt;
                return d;
              },
              "The distance along the ray to where it enters the box (0 inside), or nil when it misses.", {"ray"})
      .metamethod("__tostring", [](const Bounds& b) {
                    // Prints the stored half size and not the size given to New: a box made with
                    // size (2, 2, 2) shows extents (1.00, 1.00, 1.00).
                    return "center " + format({b.center.x, b.center.y, b.center.z}) + ", extents " +
                           format({b.extents.x, b.extents.y, b.extents.z});
                  },
                  "\"center (x, y, z), extents (x, y, z)\".");

  // The direction is a property and not a plain field so that setting it goes through normalized.
  // That keeps the number given to GetPoint, and the one returned by IntersectRay, a true
  // distance: after setting (0, 0, 5) the ray holds (0, 0, 1), and GetPoint(2) from the origin is
  // (0, 0, 2). The origin needs no such care and is written directly.
  lua.publish<Ray>("Ray", "A half line: an origin and a direction of length 1.")
      .factory([] { return Ray{}; }, "Ray.New(): from the origin along +z.")
      .factory([](Vec3 origin, Vec3 direction) { return Ray(origin, direction); },
               "Ray.New(origin, direction); the direction is normalised.", {"origin", "direction"})
      .field("origin", &Ray::origin, "Where it starts.")
      .property("direction", [](const Ray& r) { return r.direction; }, [](Ray& r, Vec3 d) { r.direction = normalized(d); },
                "Where it goes, length 1 (normalised when set).")
      .method("GetPoint", [](const Ray& r, float distance) { return r.getPoint(distance); }, "The point at a distance along it.",
              {"distance"})
      .metamethod("__tostring", [](const Ray& r) {
                    // Shows the direction as stored, after normalising: one set to (0, 3, 4)
                    // prints as (0.00, 0.60, 0.80).
                    return "origin " + format({r.origin.x, r.origin.y, r.origin.z}) + ", direction " +
                           format({r.direction.x, r.direction.y, r.direction.z});
                  },
                  "\"origin (x, y, z), direction (x, y, z)\".");
}

}  // namespace engine
