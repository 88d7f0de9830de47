#pragma once
// An object in the scene: a name, an active flag (own and in the hierarchy), a layer, a
// parent with children, a simple transform and the components attached to it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

struct Transform {
  Vec3 localPosition;
  Vec3 localScale = Vec3::one();
  Vec3 localEulerAngles;
};

class SceneObject : public Object {
 public:
  // Creates an active root object in the current engine's scene.
  static SceneObject* create(std::string name);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Vec3 position() const;  // world position: the parents' positions added up (no rotation or scale)
  // World rotation: the parents' local rotations composed with this one's (outermost first).
  // It turns what the object shows about its own position; it does not move children.
  Quaternion rotation() const;

  SceneObject* parent() const { return parent_; }
  // Moves the object under `parent` (null makes it a root object of the scene).
  void setParent(SceneObject* parent);
  const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
  SceneObject* findChild(std::string_view name) const;  // direct child by name
  SceneObject* findPath(std::string_view path) const;   // "a/b/c" below this object

  // Kept when the scene is replaced; only root objects can be kept.
  void keepAcrossLoads();
  bool keptAcrossLoads() const { return keep_; }

  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    attach(std::move(component));
    return raw;
  }
  Component* attach(std::shared_ptr<Component> component);

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (auto& child : children_)
      if (auto* t = child->getComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  const char* typeName() const override { return "SceneObject"; }

  SceneObject(std::string name, Engine* engine);

 private:
  friend class Engine;
  void propagateActivation(bool wasActive);
  static void applyActivation(SceneObject* object, bool active, Engine* engine);
  friend class Component;
  void collectSubtree(std::vector<SceneObject*>& out);

  Engine* engine_;
  SceneObject* parent_ = nullptr;
  std::vector<std::shared_ptr<SceneObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  Transform transform_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool keep_ = false;
  bool destroyQueued_ = false;
};

}  // namespace engine
