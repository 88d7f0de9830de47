#pragma once
// What the UI shows and where, shared by whoever draws it and whoever hit-tests it.
//
// The trees on screen, in drawing order: the trees of active, enabled panels in scene order,
// then the root's windows in the order they were shown (above everything else). Window
// elements met inside a tree are left to the window pass: a window shows only while shown.
//
// Placement: an element's position is relative to its parent; a parent's scale scales its
// children's positions and sizes, around the parent's top left corner. Boxes here are in UI
// units of the root (multiply by Root::contentScaleFactor() for pixels).

#include <functional>
#include <vector>

namespace engine::ui {

class Button;
class Container;
class Element;

struct Placement {
  float x = 0, y = 0;            // the top left corner on the root
  float scaleX = 1, scaleY = 1;  // the scale the element is drawn at (its own included)
  float width = 0, height = 0;   // the element's size times that scale
  bool contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

class Screen {
 public:
  // The trees on screen now, in drawing order (windows last).
  static std::vector<Container*> trees();

  // Visits the visible elements of one tree in drawing order: an element before its children,
  // children in their order. `tree` is placed at its own position and scale.
  static void visit(Container& tree, const std::function<void(Element&, const Placement&)>& visitor);

  // The topmost visible, undisposed button at a point of the root (UI units), or null. A
  // window that covers the point hides whatever lies beneath it.
  static Button* buttonAt(float x, float y);
};

}  // namespace engine::ui
