#pragma once
// Builds the current engine's frame as a draw list, in drawing order:
//   1. the camera pass: for each active, enabled camera in scene order, its background colour
//      over its viewport (nothing while it is transparent, as by default), the render
//      textures of the video players playing onto its far plane, then the active sprite
//      renderers it sees, farther ones first (larger z: the cameras look along +z), turned by
//      their objects' world rotation, mirrored by negative scales, their texture shifted and
//      repeated by the material's main texture offset and tiling, tinted by the renderer's
//      colour and its material's main colour, cut to the viewport;
//   2. the UI pass: the trees on screen (ui::Screen: panels, then windows), each element's
//      background, then its content (a button's face and title, a progress bar's track and
//      filled part, a loader's image, a text field's text cut to its box), then its
//      children; UI units are turned into pixels by the root's content scale;
//   3. the overlay passes (Overlays), above everything.
// The frame's aspect is the draw list's own size (the window or the off-screen surface).

#include "engine/render/DrawList.h"

namespace engine::render {

class OverlayPass;

class FrameBuilder {
 public:
  // Look of UI elements whose package gives none.
  static constexpr Color DefaultButtonFace{0.88f, 0.88f, 0.88f, 1};
  static constexpr float PressedShade = 0.7f;  // a pressed button's face is this much darker
  static constexpr Color DefaultBarTrack{0.18f, 0.18f, 0.18f, 0.85f};
  static constexpr Color DefaultBarFill{0.27f, 0.72f, 0.42f, 1};

  // Resets `frame` to width x height and fills it; `without`: an overlay pass left out (a
  // pass taking a still of the screen leaves itself out).
  static void build(DrawList& frame, int width, int height, const OverlayPass* without = nullptr);

  static void addCameraPass(DrawList& frame);
  static void addUiPass(DrawList& frame);
  // A pass that throws is logged and removed.
  static void addOverlayPass(DrawList& frame, const OverlayPass* without = nullptr);
};

}  // namespace engine::render
