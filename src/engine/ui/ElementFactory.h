#pragma once
// Makes the elements of UI trees. The loader type is the extension point: after
// setLoaderFactory, every loader the toolkit creates (packages included) comes from it.
// The factory belongs to the current engine.

#include <functional>
#include <memory>
#include <string_view>

#include "engine/ui/Element.h"
#include "engine/ui/Loader.h"

namespace engine::ui {

class ElementFactory {
 public:
  using LoaderFactory = std::function<std::shared_ptr<Loader>()>;

  static void setLoaderFactory(LoaderFactory factory);
  static void resetLoaderFactory();  // back to the built-in Loader
  static std::shared_ptr<Loader> createLoader();

  // An element of a package kind: "component", "text", "button", "progress", "loader",
  // "window", "element"; null for any other kind.
  static std::shared_ptr<Element> create(std::string_view kind);
};

}  // namespace engine::ui
