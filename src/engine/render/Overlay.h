#pragma once
// The overlay pass: drawing that lies above the whole frame (sprites and UI, windows
// included), for effects that cover the screen, such as screen transitions. A pass adds its
// commands to the frame's draw list every frame it wants to show something; it sees what is
// already in the list (to cover or to fade it), and a frame whose commands did not change is
// not drawn again.
//
// Passes belong to the current engine and run in the order they were added.

#include <memory>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine::render {

class OverlayPass {
 public:
  virtual ~OverlayPass() = default;
  // Adds this pass's commands for the frame being built.
  virtual void paint(DrawList& frame) = 0;
};

class Overlays {
 public:
  static void add(std::shared_ptr<OverlayPass> pass);  // a pass added twice runs once
  static void remove(const OverlayPass* pass);
  // The passes of the current engine, in order; empty without an engine.
  static std::vector<std::shared_ptr<OverlayPass>> passes();
};

}  // namespace engine::render
