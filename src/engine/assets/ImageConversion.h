#pragma once
// Pictures to and from image files: a PNG or JPEG file decoded into a texture, and a
// decoded texture written as a PNG file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture;

class ImageConversion {
 public:
  // The texture of a PNG or JPEG file; null with the reason in `error` when the bytes are no image.
  static std::shared_ptr<Texture> loadImage(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                            std::string* error = nullptr);
  // A PNG file of a texture's pixels; empty with the reason in `error` for a texture that
  // holds no pixels (one that was not decoded, a render target).
  static std::vector<std::uint8_t> encodeToPng(const Texture& texture, std::string* error = nullptr);
};

}  // namespace engine
