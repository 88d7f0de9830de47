#pragma once
// Draws the current engine's frames onto a canvas. Each frame is built as a draw list
// (FrameBuilder) and compared with the last one drawn: an unchanged frame is neither drawn
// nor presented again, so a still screen costs almost nothing. invalidate() forces the next
// frame (the window was exposed or resized). The engine's screen transitions are drawn by
// its TransitionPass, which the renderer adds to the engine's overlays.

#include "engine/render/Canvas.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"

namespace engine::render {

class Renderer {
 public:
  explicit Renderer(Canvas& canvas);

  // Builds the frame at the canvas's size; draws and presents it when it changed (or when
  // `force`); true when it was drawn.
  bool render(bool force = false);
  // Draws the frame now and reads it back (then presents it).
  Image capture();
  void invalidate() { valid_ = false; }

  const DrawList& lastFrame() const { return last_; }
  std::uint64_t framesDrawn() const { return drawn_; }
  Canvas& canvas() { return canvas_; }

 private:
  Canvas& canvas_;
  DrawList last_;
  DrawList next_;
  bool valid_ = false;
  std::uint64_t drawn_ = 0;
};

}  // namespace engine::render
