/*
 * Builds each frame into next_, draws it, then swaps it into last_, against which the following
 * frame is compared.
 */
#include "engine/render/Renderer.h"

#include <utility>

#include "engine/render/FrameBuilder.h"
#include "engine/render/TransitionPass.h"

namespace engine::render {

Renderer::Renderer(Canvas& canvas) : canvas_(canvas) { TransitionPass::install(); }

bool Renderer::render(bool force) {
  // Repeated for each frame because the current engine may have changed; it does nothing when that
  // engine already has its pass.
  TransitionPass::install();
  FrameBuilder::build(next_, canvas_.width(), canvas_.height());
  if (valid_ && !force && next_ == last_) return false;
  canvas_.draw(next_);
  canvas_.present();
  std::swap(last_, next_);
  valid_ = true;
  ++drawn_;
  return true;
}

Image Renderer::capture() {
  TransitionPass::install();
  FrameBuilder::build(next_, canvas_.width(), canvas_.height());
  canvas_.draw(next_);
  Image image = canvas_.read();
  canvas_.present();
  std::swap(last_, next_);
  valid_ = true;
  ++drawn_;
  return image;
}

}  // namespace engine::render
