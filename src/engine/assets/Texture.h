#pragma once
// A picture in memory: its size in pixels and, when it was decoded from an image file,
// its RGBA pixels. Loaded from the built-in resources by Resources::loadTexture.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Result.h"
#include "engine/core/TypeName.h"

namespace engine {

class Texture : public Object {
  ENGINE_TYPE_NAME("Texture")

 public:
  // An empty picture of the given size (no pixels kept).
  Texture(int width, int height, std::string name = {});

  // Decodes a PNG or JPEG file; the reason when the bytes are no image.
  static Result<std::shared_ptr<Texture>> decode(const std::vector<std::uint8_t>& bytes, std::string name);

  // The texture at a built-in resource path without extension (".png", then ".jpg"); null when missing.
  static std::shared_ptr<Texture> loadResource(const std::string& path);

  int width() const { return width_; }
  int height() const { return height_; }
  // Four bytes per pixel (RGBA), rows from the top; empty for textures that were not decoded.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Counts changes of the pixels, so a copy made elsewhere (the renderer's) knows it is stale.
  std::uint64_t revision() const { return revision_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t revision_ = 0;

 protected:
  void setPixels(std::vector<std::uint8_t> pixels) {
    pixels_ = std::move(pixels);
    ++revision_;
  }
};

}  // namespace engine
