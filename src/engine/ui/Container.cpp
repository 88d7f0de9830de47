/*
 * Owns the children and controllers of a UI component through shared pointers, while they point
 * back with raw pointers that are set on adding and cleared on removal or destruction. Lookups by
 * name return the first match in the order added.
 */
#include "engine/ui/Container.h"

#include <algorithm>

namespace engine::ui {

Container::~Container() {
  for (auto& c : children_) c->parent_ = nullptr;
  for (auto& c : controllers_) c->owner_ = nullptr;
}

Element* Container::addChild(std::shared_ptr<Element> child) {
  if (!child || child.get() == this) return nullptr;
  // Walking up from here finds the child among the ancestors, so a tree can never contain itself.
  for (Element* e = this; e; e = e->parent_)
    if (e == child.get()) return nullptr;  // would make a cycle
  // Adding a child that is already here moves it to the end.
  if (child->parent_) child->parent_->removeChild(child.get());
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

bool Container::removeChild(Element* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [child](auto& c) { return c.get() == child; });
  if (it == children_.end()) return false;
  auto keep = *it;  // the child may be owned only here
  (*it)->parent_ = nullptr;
  children_.erase(it);
  return true;
}

Element* Container::childAt(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[index].get();
}

Element* Container::child(std::string_view name) const {
  for (auto& c : children_)
    if (c->name() == name) return c.get();
  return nullptr;
}

// For "tips_window/title" the slash is at 11, so "tips_window" is looked up first and "title"
// inside it. An empty path gives null, and a trailing slash is ignored.
Element* Container::findPath(std::string_view path) const {
  const Container* at = this;
  Element* found = nullptr;
  while (!path.empty()) {
    if (!at) return nullptr;
    auto slash = path.find('/');
    auto part = path.substr(0, slash);
    found = at->child(part);
    if (!found) return nullptr;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
    // Becomes null for an element that is no container, which fails only if more path follows.
    at = dynamic_cast<Container*>(found);
  }
  return found;
}

Controller* Container::addController(std::shared_ptr<Controller> controller) {
  if (!controller) return nullptr;
  controller->owner_ = this;
  controllers_.push_back(std::move(controller));
  return controllers_.back().get();
}

// The raw pointer stays valid only while something, normally this container, holds the controller.
Controller* Container::controller(std::string_view name) const { return sharedController(name).get(); }

std::shared_ptr<Controller> Container::sharedController(std::string_view name) const {
  for (auto& c : controllers_)
    if (c->name() == name) return c;
  return nullptr;
}

std::shared_ptr<Controller> Container::findControllerUpwards(std::string_view name) const {
  for (const Container* c = this; c; c = c->parent())
    if (auto found = c->sharedController(name)) return found;
  return nullptr;
}

void Container::setSource(std::string packageName, std::string componentName) {
  packageName_ = std::move(packageName);
  componentName_ = std::move(componentName);
}

// Children and controllers stay in their lists after disposal.
void Container::dispose() {
  Element::dispose();
  for (auto& c : children_) c->dispose();
  for (auto& c : controllers_) c->clearChangedHandlers();
}

}  // namespace engine::ui
