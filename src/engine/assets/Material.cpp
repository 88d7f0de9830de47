/*
 * Reads material properties from one map per kind, giving a fixed default for names never set.
 */
#include "engine/assets/Material.h"

#include "engine/assets/Shader.h"

namespace engine {

namespace {
// Uses find() and not operator[], so reading a property never adds it and hasColor() stays false
// until a colour is set.
template <class M, class V>
V lookup(const M& map, const std::string& key, V fallback) {
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second;
}
}  // namespace

// The base is initialised before shader_, so the shader's name is read before the pointer is moved
// away. A given name wins over the shader's.
Material::Material(std::shared_ptr<Shader> shader, std::string name)
    : Object(name.empty() && shader ? shader->name() : std::move(name)), shader_(std::move(shader)) {}

Color Material::color(const std::string& property) const { return lookup(colors_, property, Color{}); }
float Material::floatValue(const std::string& property) const { return lookup(floats_, property, 0.0f); }
Vec4 Material::vector(const std::string& property) const { return lookup(vectors_, property, Vec4{}); }
Vec2 Material::textureOffset(const std::string& property) const { return lookup(offsets_, property, Vec2{}); }
Vec2 Material::textureScale(const std::string& property) const { return lookup(scales_, property, Vec2{1, 1}); }

}  // namespace engine
