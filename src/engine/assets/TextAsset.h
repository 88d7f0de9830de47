#pragma once
// The contents of a text or binary file of the built-in resources.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine {

class TextAsset : public Object {
  ENGINE_TYPE_NAME("TextAsset")

 public:
  TextAsset(std::string name, std::vector<std::uint8_t> bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}

  // The resource at a path without extension: ".txt", ".json", ".bytes", ".xml" are tried in
  // that order, then the path as given; null when missing.
  static std::shared_ptr<TextAsset> loadResource(const std::string& path);

  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
