/*
 * Turns kind names into new elements by exact, case-sensitive comparison, and makes loaders
 * through a replaceable function kept in the current ToolkitState. create routes "loader" through
 * createLoader, so both entry points give the same loader type.
 */
#include "engine/ui/ElementFactory.h"

#include "engine/ui/Button.h"
#include "engine/ui/Container.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/TextField.h"
#include "engine/ui/ToolkitState.h"
#include "engine/ui/Window.h"

namespace engine::ui {

void ElementFactory::setLoaderFactory(LoaderFactory factory) { ToolkitState::current().loaderFactory = std::move(factory); }

void ElementFactory::resetLoaderFactory() { ToolkitState::current().loaderFactory = nullptr; }

std::shared_ptr<Loader> ElementFactory::createLoader() {
  auto& factory = ToolkitState::current().loaderFactory;
  // An empty function, or one that returns null, falls through to the built-in Loader, so callers
  // get a non-null result.
  if (factory)
    if (auto loader = factory()) return loader;
  return std::make_shared<Loader>();
}

std::shared_ptr<Element> ElementFactory::create(std::string_view kind) {
  if (kind == "component") return std::make_shared<Container>();
  if (kind == "text") return std::make_shared<TextField>();
  if (kind == "button") return std::make_shared<Button>();
  if (kind == "progress") return std::make_shared<ProgressBar>();
  if (kind == "loader") return createLoader();
  if (kind == "window") return std::make_shared<Window>();
  if (kind == "element") return std::make_shared<Element>();
  return nullptr;
}

}  // namespace engine::ui
