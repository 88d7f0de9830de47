/*
 * Passes decoding on to Texture and writes a texture's RGBA pixels as a PNG held in memory,
 * reporting problems as a Result.
 */
#include "engine/assets/ImageConversion.h"

// Kept private to this file, so another writer of PNG files in the program does not clash.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/assets/Texture.h"

namespace engine {

Result<std::shared_ptr<Texture>> ImageConversion::loadImage(const std::vector<std::uint8_t>& bytes,
                                                            const std::string& name) {
  return Texture::decode(bytes, name);
}

Result<std::vector<std::uint8_t>> ImageConversion::encodeToPng(const Texture& texture) {
  const auto& pixels = texture.pixels();
  // Widened before multiplying, so the product is not computed in int; a 2 x 3 texture needs 24
  // bytes. A 0 x 0 texture without pixels would match this count, hence the separate size checks.
  const std::size_t expected = static_cast<std::size_t>(texture.width()) * static_cast<std::size_t>(texture.height()) * 4;
  if (texture.width() <= 0 || texture.height() <= 0 || pixels.size() != expected)
    return Failure("texture " + texture.name() + " holds no pixels to write");
  std::vector<std::uint8_t> out;
  // Appends each block it is given, so the PNG may arrive in several pieces.
  auto sink = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    auto* p = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
  };
  // The last argument is the row stride: rows follow each other without padding.
  if (!stbi_write_png_to_func(sink, &out, texture.width(), texture.height(), 4, pixels.data(), texture.width() * 4))
    return Failure("texture " + texture.name() + " could not be written as PNG");
  return out;
}

}  // namespace engine
