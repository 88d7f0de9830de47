#pragma once
// A UI component: an element with named children and controllers. A package's component
// is built as a Container (or one of its kinds: Button, ProgressBar, Window).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Controller.h"
#include "engine/ui/Element.h"

namespace engine::ui {

class Container : public Element {
  ENGINE_TYPE_NAME("ui.Container")

 public:
  using Element::Element;
  // Children and controllers that outlive the container (a script still holds them) forget it.
  ~Container() override;

  // The child is moved here from any earlier parent.
  Element* addChild(std::shared_ptr<Element> child);
  bool removeChild(Element* child);
  const std::vector<std::shared_ptr<Element>>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Element* childAt(int index) const;  // null out of range

  // A direct child by name; null when missing.
  Element* child(std::string_view name) const;
  template <class T>
  T* childAs(std::string_view name) const {
    auto* c = child(name);
    return c ? dynamic_cast<T*>(c) : nullptr;
  }
  // A descendant by '/'-separated names ("tips_window/title").
  Element* findPath(std::string_view path) const;

  Controller* addController(std::shared_ptr<Controller> controller);
  // A controller of this container by name; null when missing.
  Controller* controller(std::string_view name) const;
  std::shared_ptr<Controller> sharedController(std::string_view name) const;
  // The controller of this container or of the nearest ancestor that has one by that name.
  std::shared_ptr<Controller> findControllerUpwards(std::string_view name) const;
  const std::vector<std::shared_ptr<Controller>>& controllers() const { return controllers_; }

  // Where the tree came from (set when built from a package).
  const std::string& packageName() const { return packageName_; }
  const std::string& componentName() const { return componentName_; }
  void setSource(std::string packageName, std::string componentName);

  void dispose() override;

 private:
  std::vector<std::shared_ptr<Element>> children_;
  std::vector<std::shared_ptr<Controller>> controllers_;
  std::string packageName_;
  std::string componentName_;
};

}  // namespace engine::ui
