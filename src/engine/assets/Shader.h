#pragma once
// A shader as the engine knows it: a named program that materials and screen effects use.
// Headless: nothing is compiled or run; bundles and built-in resources hand out shader
// objects, and what they draw is a renderer's business.

#include <string>

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine {

class Shader : public Object {
  ENGINE_TYPE_NAME("Shader")

 public:
  explicit Shader(std::string name) : Object(std::move(name)) {}
};

}  // namespace engine
