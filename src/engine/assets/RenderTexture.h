#pragma once
// A texture that something renders into (a video player's target). It holds no pixels until
// something writes them (the renderer draws it as transparent until then); it carries its
// size and depth-buffer setting.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"

namespace engine {

class RenderTexture : public Texture {
  ENGINE_TYPE_NAME("RenderTexture")

 public:
  RenderTexture(int width, int height, int depth, std::string name = {})
      : Texture(width, height, std::move(name)), depth_(depth) {}

  int depth() const { return depth_; }

  // New contents: width x height RGBA pixels, rows from the top; anything else is refused.
  bool write(std::vector<std::uint8_t> pixels) {
    if (pixels.size() != static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()) * 4) return false;
    setPixels(std::move(pixels));
    return true;
  }

 private:
  int depth_;
};

}  // namespace engine
