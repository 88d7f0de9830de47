#pragma once
// A shader program as its source text. Headless: nothing is compiled; materials and screen
// transitions find their programs by name and read the source.

#include <string>

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine {

class Shader : public Object {
  ENGINE_TYPE_NAME("Shader")

 public:
  Shader(std::string name, std::string source) : Object(std::move(name)), source_(std::move(source)) {}

  const std::string& source() const { return source_; }

 private:
  std::string source_;
};

}  // namespace engine
