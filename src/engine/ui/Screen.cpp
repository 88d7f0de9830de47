/*
 * Lists the trees on screen, walks them while adding up positions and scales, and finds buttons by
 * the same walk. Because hit-testing uses the drawing order, a click goes to what is drawn last.
 * Nothing is kept between calls.
 */
#include "engine/ui/Screen.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Root.h"
#include "engine/ui/Window.h"

namespace engine::ui {

namespace {

void visitElement(Element& element, const Placement& parent, bool isTreeRoot,
                  const std::function<void(Element&, const Placement&)>& visitor) {
  // Ends the whole branch: children of an invisible element are not visited, whatever their own
  // visibility.
  if (!element.visible()) return;
  // Windows draw only through the root's window pass.
  if (!isTreeRoot && dynamic_cast<Window*>(&element)) return;
  Placement p;
  // The offset uses the parent's scale only; the element's own scale affects its size and its
  // children. With a parent at 100 scaled by 2, a child at 10, 50 wide and scaled by 0.5, lands at
  // 120 with scale 1 and width 50.
  p.x = parent.x + element.x() * parent.scaleX;
  p.y = parent.y + element.y() * parent.scaleY;
  p.scaleX = parent.scaleX * element.scaleX();
  p.scaleY = parent.scaleY * element.scaleY();
  p.width = element.width() * p.scaleX;
  p.height = element.height() * p.scaleY;
  visitor(element, p);
  if (auto* container = dynamic_cast<Container*>(&element))
    for (const auto& child : container->children())
      if (child) visitElement(*child, p, false, visitor);
}

}  // namespace

std::vector<Container*> Screen::trees() {
  std::vector<Container*> out;
  auto* engine = Engine::tryCurrent();
  // Leaves before Root::instance() is reached, which needs a current engine.
  if (!engine) return out;
  for (auto* panel : engine->findComponents<Panel>())
    if (panel->isActiveAndEnabled() && panel->ui()) out.push_back(panel->ui());
  for (const auto& window : Root::instance().windows())
    if (window && window->isShowing()) out.push_back(window.get());
  return out;
}

void Screen::visit(Container& tree, const std::function<void(Element&, const Placement&)>& visitor) {
  visitElement(tree, Placement{}, true, visitor);
}

Button* Screen::buttonAt(float x, float y) {
  const auto all = trees();
  // From the top: the last tree drawn is the first asked.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    Button* hit = nullptr;
    bool covered = false;
    visit(**it, [&](Element& element, const Placement& p) {
      // Skips this element only. Its children are still tested, so a button reaching outside its
      // parent's box can be hit there.
      if (!p.contains(x, y)) return;
      if (auto* button = dynamic_cast<Button*>(&element); button && !button->isDisposed()) hit = button;  // later is higher
      if (dynamic_cast<Window*>(&element)) covered = true;
    });
    if (hit) return hit;
    if (covered) return nullptr;
  }
  return nullptr;
}

}  // namespace engine::ui
