#pragma once
// The base of everything in a UI tree: a name, a visible flag, a position and size in UI
// units (relative to the parent), a scale and the parent container. The tree owns its
// elements downwards; the parent pointer is cleared when an element is removed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine::ui {

class Container;
class Controller;
class PackageNode;

class Element : public engine::Object {
  ENGINE_TYPE_NAME("ui.Element")

 public:
  Element();
  explicit Element(std::string name);
  ~Element() override;

  Container* parent() const { return parent_; }

  bool visible() const { return visible_; }
  void setVisible(bool visible);  // traced as "visible"
  // Visible itself and every ancestor visible.
  bool visibleInTree() const;

  float x() const { return x_; }
  float y() const { return y_; }
  float width() const { return width_; }
  float height() const { return height_; }
  void setPosition(float x, float y);
  void setSize(float width, float height);
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  void setScale(float sx, float sy);

  // A filled rectangle drawn behind the element's content; none by default.
  const std::optional<Color>& background() const { return background_; }
  void setBackground(std::optional<Color> color) { background_ = color; }

  // Names from the root of the tree down to this element, '/'-separated.
  std::string path() const;

  // Visible only while `controller` shows one of `pages` (a controller of this element or
  // of an enclosing container). Applied at once, without tracing.
  void showOnPages(const std::shared_ptr<Controller>& controller, std::vector<int> pages);

  template <class T>
  T* as() {
    return dynamic_cast<T*>(this);
  }
  template <class T>
  const T* as() const {
    return dynamic_cast<const T*>(this);
  }

  // Reads the element's own fields from its UI package node while the tree is built (a
  // component instance's node is read over its component's). A kind with fields of its own
  // reads them and calls the base. The base reads name, x, y, width, height, visible and
  // background.
  virtual void readPackageFields(const PackageNode& node);
  // Once the whole tree stands, outer elements first: follows the controllers the node names
  // (they may belong to any enclosing component). The base follows "showOn".
  virtual void linkPackageFields(const PackageNode& node);

  // Detaches the element's handlers and those of its subtree; the tree stays readable.
  virtual void dispose();
  bool isDisposed() const { return disposed_; }

 protected:
  // Tells the trace observer, when there is one, that `property` now shows `value`.
  void trace(std::string_view property, const std::string& value) const;
  // Keeps a controller subscription that dispose() ends.
  void watch(const std::shared_ptr<Controller>& controller, std::uint64_t handlerId);
  // The node's "showOn", for kinds that link more than the base does.
  void linkShowOn(const PackageNode& node);

 private:
  friend class Container;
  void applyShowOn(bool traced);

  Container* parent_ = nullptr;
  bool visible_ = true;
  float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  float scaleX_ = 1, scaleY_ = 1;
  std::optional<Color> background_;
  bool disposed_ = false;
  std::weak_ptr<Controller> showOnController_;
  std::vector<int> showOnPages_;
  std::vector<std::pair<std::weak_ptr<Controller>, std::uint64_t>> watched_;
};

}  // namespace engine::ui
