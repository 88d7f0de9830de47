#pragma once
// The UI toolkit's state for one engine (kept as an engine service): the packages, the
// branch, the default font, the fonts, the loader factory and the root.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Font.h"
#include "engine/ui/ElementFactory.h"
#include "engine/ui/Package.h"
#include "engine/ui/Root.h"

namespace engine::ui {

class ToolkitState {
 public:
  // The current engine's state, made on first use; throws InvalidOperationError without an engine.
  static ToolkitState& current();

  std::vector<std::shared_ptr<Package>> packages;
  std::string branch;
  std::string defaultFont;
  std::map<std::string, std::shared_ptr<engine::Font>> fonts;
  ElementFactory::LoaderFactory loaderFactory;
  Root root;
};

}  // namespace engine::ui
