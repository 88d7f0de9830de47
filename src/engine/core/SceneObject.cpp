/*
 * Maintains the scene tree while objects are activated, moved or given components. A change of the
 * active flag or of the parent follows one pattern: take activeInHierarchy, change the tree, then
 * let propagateActivation compare before and after and run the engine's callbacks down the subtree
 * only if the result differs. World position and rotation are not cached but worked out by
 * climbing the parents at each call.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Engine.h"
#include "engine/core/VectorMath.h"

namespace engine {

SceneObject::SceneObject(std::string name, Engine* engine) : Object(std::move(name)), engine_(engine) {}

SceneObject* SceneObject::create(std::string name) { return Engine::current().createObject(std::move(name)); }

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_ || o->isDestroyed()) return false;
  return true;
}

// Runs the activation callbacks of every component in the subtree whose own flags let the
// change through: the change happened at `object` or above it.
void SceneObject::applyActivation(SceneObject* object, bool active, Engine* engine) {
  // Loops by index and reads the size again each pass, because a callback that attaches a
  // component can reallocate this vector and would invalidate iterators. The loop over the
  // children does the same.
  auto& components = object->components();
  for (std::size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    if (c->isDestroyed()) continue;
    if (active)
      engine->activateComponent(c);
    else
      engine->deactivateComponent(c);
  }
  auto& children = object->children();
  // A child whose own flag is off was inactive before and stays so, hence its whole branch is
  // skipped.
  for (std::size_t i = 0; i < children.size(); ++i)
    if (children[i]->activeSelf()) applyActivation(children[i].get(), active, engine);
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  propagateActivation(was);
}

void SceneObject::propagateActivation(bool wasActive) {
  const bool now = activeInHierarchy();
  if (now != wasActive) applyActivation(this, now, engine_);
}

Vec3 SceneObject::position() const {
  Vec3 p = transform_.localPosition;
  for (const SceneObject* o = parent_; o; o = o->parent_) p = p + o->transform_.localPosition;
  return p;
}

Quaternion SceneObject::rotation() const {
  Quaternion q = Quaternion::euler(transform_.localEulerAngles);
  // Each parent is multiplied on the left, giving root * ... * parent * own; quaternion products
  // do not commute, so the order matters.
  for (const SceneObject* o = parent_; o; o = o->parent_) q = Quaternion::euler(o->transform_.localEulerAngles) * q;
  return q;
}

void SceneObject::setParent(SceneObject* parent) {
  if (parent == parent_ || parent == this) return;
  // A cycle would make every loop that climbs parent_ run forever.
  for (SceneObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // never under its own descendant
  const bool was = activeInHierarchy();
  // This reference keeps the object alive between leaving the old list and entering the new one.
  auto self = std::static_pointer_cast<SceneObject>(shared_from_this());
  if (parent_)
    std::erase(parent_->children_, self);
  else
    engine_->removeRoot(this);
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(self);
    // Only roots can be kept, so the flag is dropped here; a later move back to the root does not
    // restore it.
    keep_ = false;
  } else {
    engine_->addRoot(self);
  }
  propagateActivation(was);
}

SceneObject* SceneObject::findChild(std::string_view name) const {
  for (auto& child : children_)
    if (child->name() == name && !child->isDestroyed()) return child.get();
  return nullptr;
}

SceneObject* SceneObject::findPath(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty() && current) {
    auto slash = path.find('/');
    current = current->findChild(path.substr(0, slash));
    // With "a/b", the first pass finds a and leaves "b", the second finds b. An empty path returns
    // this object itself.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(current);
}

void SceneObject::keepAcrossLoads() {
  // Only a root object can outlive its scene; a child goes where its root goes.
  SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  root->keep_ = true;
}

Component* SceneObject::attach(std::shared_ptr<Component> component) {
  Component* raw = component.get();
  // The owner and the list entry are set before the engine is told, so code run by registration or
  // activation can already find the component on its object.
  raw->owner_ = this;
  components_.push_back(std::move(component));
  engine_->registerComponent(raw);
  if (activeInHierarchy()) engine_->activateComponent(raw);
  return raw;
}

// Lists a parent before its children, and includes this object.
void SceneObject::collectSubtree(std::vector<SceneObject*>& out) {
  out.push_back(this);
  for (auto& child : children_) child->collectSubtree(out);
}

}  // namespace engine
