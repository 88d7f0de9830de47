// The engine's kinds that the tween and transition surface takes: value types (vectors, a
// quaternion, a colour, a rectangle) and the targets (scene objects, cameras, materials,
// audio sources, textures, shaders). Each is published here only when no other registry has
// published it before, so a fuller binding of the engine's kinds, listed earlier, takes over.

#include "engine/assets/Camera.h"
#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/assets/Texture.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/Publish.h"
#include "engine/media/AudioSource.h"

namespace shell {

namespace {
// Asks the Lua state itself whether a class for T is registered, so the answer covers whatever any
// registry published earlier in the same state.
template <class T>
bool published(engine::lua::Publisher& lua) {
  return engine::lua::findClass<T>(lua.env().state()) != nullptr;
}
}  // namespace

// Each kind is tested on its own, so a fuller binding of one kind does not suppress the fallbacks
// for the others. This must run after the fuller registries, since a kind published here first
// would already be taken. Every if governs a single chained statement; a second statement for a
// kind needs braces.
void publishMotionKinds(engine::lua::Publisher& lua) {
  using namespace engine;
  // Scripts build one to pass as squareSize to the squares transition.
  if (!published<Vec2>(lua))
    lua.publish<Vec2>("Vec2", "Two numbers: a point or size in 2D.")
        .factory([](float x, float y) { return Vec2{x, y}; }, "Vec2.New(x, y).")
        .field("x", &Vec2::x, "The first number.")
        .field("y", &Vec2::y, "The second number.");
  // The same three numbers serve as position, angles or scale; nothing in the value tells them
  // apart, so the receiving call decides the meaning.
  if (!published<Vec3>(lua))
    lua.publish<Vec3>("Vec3", "Three numbers: a position, angles in degrees or a scale.")
        .factory([](float x, float y, float z) { return Vec3{x, y, z}; }, "Vec3.New(x, y, z).")
        .field("x", &Vec3::x, "The first number.")
        .field("y", &Vec3::y, "The second number.")
        .field("z", &Vec3::z, "The third number.");
  // Kept apart from Color although both hold four numbers, so a material vector and a colour
  // remain different classes to scripts.
  if (!published<Vec4>(lua))
    lua.publish<Vec4>("Vec4", "Four numbers, as a material vector.")
        .factory([](float x, float y, float z, float w) { return Vec4{x, y, z, w}; }, "Vec4.New(x, y, z, w).")
        .field("x", &Vec4::x, "The first number.")
        .field("y", &Vec4::y, "The second number.")
        .field("z", &Vec4::z, "The third number.")
        .field("w", &Vec4::w, "The fourth number.");
  // New passes the four parts on as given, so scripts that think in degrees should use Euler
  // instead. Angles read back fall in 0..360: a turn of -90 degrees about y reads as 270.
  if (!published<Quaternion>(lua))
    lua.publish<Quaternion>("Quaternion", "A rotation as a unit quaternion.")
        .factory([](float x, float y, float z, float w) { return Quaternion{x, y, z, w}; },
                 "Quaternion.New(x, y, z, w).")
        .staticMethod("Euler", [](Vec3 degrees) { return Quaternion::euler(degrees); },
                      "The rotation by Euler angles in degrees (z, then x, then y).")
        .property("eulerAngles", [](const Quaternion& q) { return q.eulerAngles(); },
                  "The same rotation as Euler angles in degrees, each in 0..360.")
        .field("x", &Quaternion::x, "The x part.")
        .field("y", &Quaternion::y, "The y part.")
        .field("z", &Quaternion::z, "The z part.")
        .field("w", &Quaternion::w, "The w part.");
  // Channels are fractions, not bytes: a byte value of 128 corresponds to about 0.5. The factory
  // itself does not clamp or convert what it receives.
  if (!published<Color>(lua))
    lua.publish<Color>("Color", "A colour: red, green, blue and alpha in 0..1.")
        .factory([](float r, float g, float b, float a) { return Color{r, g, b, a}; }, "Color.New(r, g, b, a).")
        .field("r", &Color::r, "Red.")
        .field("g", &Color::g, "Green.")
        .field("b", &Color::b, "Blue.")
        .field("a", &Color::a, "Alpha: 0 is clear, 1 opaque.");
  // The last two arguments are a size, not the opposite corner: Rect.New(2, 3, 4, 5) spans x from
  // 2 to 6 and y from 3 to 8.
  if (!published<Rect>(lua))
    lua.publish<Rect>("Rect", "A rectangle from its lower left corner.")
        .factory([](float x, float y, float w, float h) { return Rect{x, y, w, h}; }, "Rect.New(x, y, width, height).")
        .field("x", &Rect::x, "Left.")
        .field("y", &Rect::y, "Bottom.")
        .field("width", &Rect::width, "Width.")
        .field("height", &Rect::height, "Height.");
  // The targets from here on have no factory, so with these bindings scripts can only handle
  // objects they were given.
  if (!published<SceneObject>(lua))
    lua.publish<SceneObject>("SceneObject", "An object in the scene; it carries the transform tweens move.")
        .property("name", [](const SceneObject& o) { return o.name(); }, "The object's name.");
  // Its sceneObject property returns a SceneObject, whose class is ensured just above.
  if (!published<Camera>(lua))
    lua.publish<Camera>("Camera", "A camera of the scene.")
        .property("sceneObject", [](const Camera& c) { return c.sceneObject(); }, "The object it is attached to.");
  // Volume and pitch have getters only; this fallback lets scripts read them, not assign them.
  if (!published<AudioSource>(lua))
    lua.publish<AudioSource>("AudioSource", "Plays audio clips at its scene object.")
        .property("volume", [](const AudioSource& s) { return s.volume(); }, "Loudness, 0..1.")
        .property("pitch", [](const AudioSource& s) { return s.pitch(); }, "Playback speed and pitch.");
  // Properties are looked up by the name the script passes, and a name never set gives a default
  // value instead of an error.
  if (!published<Material>(lua))
    lua.publish<Material>("Material", "A shader and the named colours, numbers and vectors it draws with.")
        .method("GetColor", [](const Material& m, const std::string& p) { return m.color(p); },
                "The colour property of that name (white when never set).")
        .method("GetFloat", [](const Material& m, const std::string& p) { return m.floatValue(p); },
                "The number property of that name (0 when never set).");
  // Lets scripts hold a texture and pass it on, for example as the mask of the image mask
  // transition. The size is in pixels, not world units.
  if (!published<Texture>(lua))
    lua.publish<Texture>("Texture", "A picture in memory.")
        .property("width", [](const Texture& t) { return t.width(); }, "Width in pixels.")
        .property("height", [](const Texture& t) { return t.height(); }, "Height in pixels.");
  // Transitions take a shader's bundle path instead of this object, so only the name is offered.
  if (!published<Shader>(lua))
    lua.publish<Shader>("Shader", "A shader program as its source text.")
        .property("name", [](const Shader& s) { return s.name(); }, "The shader's name.");
}

}  // namespace shell
