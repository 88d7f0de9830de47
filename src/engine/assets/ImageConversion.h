#pragma once
// Pictures to and from image files: a PNG or JPEG file decoded into a texture, and a
// decoded texture written as a PNG file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

class Texture;

class ImageConversion {
 public:
  // The texture of a PNG or JPEG file; the reason when the bytes are no image.
  static Result<std::shared_ptr<Texture>> loadImage(const std::vector<std::uint8_t>& bytes, const std::string& name);
  // A PNG file of a texture's pixels; the reason for a texture that holds no pixels (one
  // that was not decoded, a render target).
  static Result<std::vector<std::uint8_t>> encodeToPng(const Texture& texture);
};

}  // namespace engine
