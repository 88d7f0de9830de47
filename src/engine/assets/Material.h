#pragma once
// A material: a shader and the named properties it is drawn with — colours, numbers,
// four-component vectors, and each texture property's offset and tiling. A property that was
// never set reads as its default: white, 0, (0, 0, 0, 0), offset (0, 0) and tiling (1, 1).
// Sprite renderers carry one; headless, it is what a renderer would read.

#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine {

class Shader;

class Material : public Object {
  ENGINE_TYPE_NAME("Material")

 public:
  static constexpr const char* kMainColor = "_Color";
  static constexpr const char* kMainTexture = "_MainTex";

  explicit Material(std::shared_ptr<Shader> shader = nullptr, std::string name = {});

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  void setShader(std::shared_ptr<Shader> shader) { shader_ = std::move(shader); }

  Color color(const std::string& property = kMainColor) const;
  void setColor(const std::string& property, Color value) { colors_[property] = value; }
  void setColor(Color value) { setColor(kMainColor, value); }
  bool hasColor(const std::string& property) const { return colors_.count(property) != 0; }

  float floatValue(const std::string& property) const;
  void setFloat(const std::string& property, float value) { floats_[property] = value; }

  Vec4 vector(const std::string& property) const;
  void setVector(const std::string& property, Vec4 value) { vectors_[property] = value; }

  Vec2 textureOffset(const std::string& property = kMainTexture) const;
  void setTextureOffset(const std::string& property, Vec2 value) { offsets_[property] = value; }
  Vec2 textureScale(const std::string& property = kMainTexture) const;
  void setTextureScale(const std::string& property, Vec2 value) { scales_[property] = value; }

 private:
  std::shared_ptr<Shader> shader_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vec4, std::less<>> vectors_;
  std::map<std::string, Vec2, std::less<>> offsets_;
  std::map<std::string, Vec2, std::less<>> scales_;
};

}  // namespace engine
