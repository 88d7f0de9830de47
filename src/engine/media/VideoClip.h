#pragma once
// A video of the built-in resources. Headless, so nothing is decoded: a clip is described
// by the sidecar "<path>.video.json", {"length": seconds, "width": px, "height": px}.

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Result.h"
#include "engine/core/TypeName.h"

namespace engine {

class VideoClip : public Object {
  ENGINE_TYPE_NAME("VideoClip")

 public:
  VideoClip(std::string name, double length, int width, int height)
      : Object(std::move(name)), length_(length), width_(width), height_(height) {}

  // The clip at a built-in resource path (without extension); null when there is no sidecar
  // or it is not valid (then an error is logged).
  static std::shared_ptr<VideoClip> loadResource(const std::string& path);
  // Reads the sidecar; the reason when it is not valid.
  static Result<std::shared_ptr<VideoClip>> fromSidecar(const std::vector<std::uint8_t>& bytes, std::string name);

  double length() const { return length_; }  // seconds
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  double length_;
  int width_;
  int height_;
};

}  // namespace engine
