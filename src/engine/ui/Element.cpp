/*
 * Keeps the state of one node of a UI tree and ties its visibility to controller pages.
 * showOnPages registers a handler with the controller and records its id in watched_, and
 * applyShowOn then recomputes the visibility on each page change. The handlers capture a raw this,
 * so dispose and the destructor both remove them through watched_. Controllers are held weakly, so
 * one that has already gone is skipped.
 */
#include "engine/ui/Element.h"

#include <algorithm>

#include "engine/ui/Container.h"
#include "engine/ui/Controller.h"
#include "engine/ui/PackageNode.h"
#include "engine/ui/Trace.h"

namespace engine::ui {

Element::Element() = default;
Element::Element(std::string name) : Object(std::move(name)) {}

Element::~Element() {
  for (auto& [controller, id] : watched_)
    if (auto c = controller.lock()) c->removeChangedHandler(id);
}

void Element::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  trace("visible", visible ? "true" : "false");
}

bool Element::visibleInTree() const {
  for (const Element* e = this; e; e = e->parent_)
    if (!e->visible_) return false;
  return true;
}

void Element::setPosition(float x, float y) {
  x_ = x;
  y_ = y;
}

void Element::setSize(float width, float height) {
  width_ = width < 0 ? 0 : width;
  height_ = height < 0 ? 0 : height;
}

void Element::setScale(float sx, float sy) {
  scaleX_ = sx;
  scaleY_ = sy;
}

std::string Element::path() const {
  // Collected from this element up to the root and then read backwards. For root "Main", child
  // "tips" and element "ok" it gives "Main/tips/ok"; a root with an empty name adds no leading
  // slash.
  std::vector<const std::string*> names;
  for (const Element* e = this; e; e = e->parent_) names.push_back(&e->name());
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += **it;
  }
  return out;
}

void Element::showOnPages(const std::shared_ptr<Controller>& controller, std::vector<int> pages) {
  if (!controller) return;
  showOnController_ = controller;
  showOnPages_ = std::move(pages);
  auto id = controller->addChangedHandler([this](Controller&) { applyShowOn(true); });
  watch(controller, id);
  applyShowOn(false);
}

// An empty page list matches no page, so the result is hidden. The first application writes
// visible_ directly because setVisible would trace it; later page changes go through setVisible,
// which reports only real changes.
void Element::applyShowOn(bool traced) {
  auto controller = showOnController_.lock();
  if (!controller) return;
  bool show = std::find(showOnPages_.begin(), showOnPages_.end(), controller->selectedIndex()) != showOnPages_.end();
  if (traced)
    setVisible(show);
  else
    visible_ = show;
}

void Element::readPackageFields(const PackageNode& node) {
  // Each fallback is the present value, so a node read over another changes only the fields it
  // has.
  if (node.has("name")) setName(node.string("name", name()));
  setPosition(static_cast<float>(node.number("x", x_)), static_cast<float>(node.number("y", y_)));
  setSize(static_cast<float>(node.number("width", width_)), static_cast<float>(node.number("height", height_)));
  setVisible(node.boolean("visible", visible_));
  if (node.has("background")) background_ = node.color("background");
}

void Element::linkPackageFields(const PackageNode& node) {
  linkShowOn(node);
  if (node.has("pageTexts")) node.warn("pageTexts", "on a text field only");
}

void Element::linkShowOn(const PackageNode& node) {
  auto controller = node.gearController("showOn", *this);
  if (!controller) return;
  std::vector<int> pages;
  auto* gear = node.find("showOn");
  if (auto p = gear->find("pages"); p != gear->end() && p->is_array()) {
    for (auto& v : *p)
      if (v.is_number_integer()) pages.push_back(v.get<int>());
  } else {
    node.warn("showOn", "an object with a list of \"pages\"");
  }
  showOnPages(controller, std::move(pages));
}

void Element::dispose() {
  disposed_ = true;
  for (auto& [controller, id] : watched_)
    if (auto c = controller.lock()) c->removeChangedHandler(id);
  // With the list empty, a second dispose or the destructor has nothing left to remove.
  watched_.clear();
}

void Element::trace(std::string_view property, const std::string& value) const {
  if (Trace::enabled()) Trace::emit(path(), property, value);
}

void Element::watch(const std::shared_ptr<Controller>& controller, std::uint64_t handlerId) {
  watched_.emplace_back(controller, handlerId);
}

}  // namespace engine::ui
