#pragma once
// A texture that something renders into (a video player's target). Headless: nothing is
// drawn; it only carries its size and depth-buffer setting.

#include <string>

#include "engine/assets/Texture.h"

namespace engine {

class RenderTexture : public Texture {
  ENGINE_TYPE_NAME("RenderTexture")

 public:
  RenderTexture(int width, int height, int depth, std::string name = {})
      : Texture(width, height, std::move(name)), depth_(depth) {}

  int depth() const { return depth_; }

 private:
  int depth_;
};

}  // namespace engine
