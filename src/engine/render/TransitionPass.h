#pragma once
// Draws the engine's running screen transition (engine/motion's TransitionPlayer) as an
// overlay pass, above everything, from the transition's kind, settings and amount() at the
// frame being built. The renderer adds it to the engine's overlays; one pass per engine.
//
// Effects that cover and reveal the live screen (fade, pixelate, blur, squares, image mask)
// draw over, or from, the frame drawn so far (DrawList::takePicture). Effects that cover at
// once (vertical and triangle slices, ripple, doorway, wind) show a still of the screen as it
// was when the transition began, taken before its obscured moment, and take it away to
// reveal the live screen beneath. A shader the effect carries names it only: every effect is
// drawn by this pass the same with or without one.
//
// The look of each effect is described in docs/rendering.md.

#include <cstdint>
#include <memory>

#include "engine/render/Overlay.h"

namespace engine {
class Engine;
class RenderTexture;
class Texture;
}  // namespace engine

namespace engine::motion {
class Transition;
}

namespace engine::render {

class TransitionPass : public OverlayPass {
 public:
  // Adds the pass to the current engine's overlays, once: later calls do nothing, also when a
  // failing pass has been removed since.
  static void install();
  // The current engine's pass, or null before install().
  static TransitionPass* current();

  void paint(DrawList& frame) override;

  // The effects' fixed proportions.
  static constexpr float SliceStagger = 0.3f;    // of the reveal: the last slice starts this much later
  static constexpr int DoorStrips = 24;          // a door is cut into strips and rows for its perspective
  static constexpr int DoorRows = 16;
  static constexpr float RippleCell = 24;        // pixels between the corners of the ripple's mesh
  static constexpr float RippleSpacing = 1.0f / 6;  // of the frame's height between two ripples
  static constexpr float PixelateZoom = 8;       // a zooming pixelation grows this much when covered

 private:
  void begun(const motion::Transition& transition);
  void ended(const motion::Transition& transition);
  std::shared_ptr<Texture> maskCut(const std::shared_ptr<Texture>& mask);

  std::shared_ptr<const DrawList> still_;  // the screen as the running effect began
  std::weak_ptr<const motion::Transition> stillOf_;
  int width_ = 0, height_ = 0;  // the last frame painted
  // The inverse of the last mask texture: its shape transparent, around it opaque.
  std::weak_ptr<const Texture> mask_;
  std::uint64_t maskRevision_ = 0;
  std::shared_ptr<RenderTexture> maskCut_;
};

}  // namespace engine::render
