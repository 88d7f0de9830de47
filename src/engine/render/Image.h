#pragma once
// A picture read back from the screen: RGBA bytes, rows from the top, and its PNG form.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine::render {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4

  bool empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
  // The pixel at (x, y) as 0xRRGGBBAA; 0 outside the picture.
  std::uint32_t at(int x, int y) const;
};

// The picture as a PNG file's bytes; empty when it is empty.
std::vector<std::uint8_t> encodePng(const Image& image);

// Writes the PNG through a temporary file in the same folder, so a reader never sees half a
// file; or the reason it was not written.
Status writePng(const Image& image, const std::string& path);

}  // namespace engine::render
