#pragma once
// What a loader shows: a texture (possibly none) with a use count, so that whoever made it
// can share one wrapper between showings and know when it is no longer shown.

#include <memory>

#include "engine/assets/Texture.h"

namespace engine::ui {

class ImageTexture {
 public:
  explicit ImageTexture(std::shared_ptr<engine::Texture> texture = {}) : texture_(std::move(texture)) {}

  const std::shared_ptr<engine::Texture>& texture() const { return texture_; }
  int width() const { return texture_ ? texture_->width() : 0; }
  int height() const { return texture_ ? texture_->height() : 0; }

  int refCount() const { return refCount_; }
  void addRef() { ++refCount_; }
  void release() {
    if (refCount_ > 0) --refCount_;
  }

 private:
  std::shared_ptr<engine::Texture> texture_;
  int refCount_ = 0;
};

}  // namespace engine::ui
