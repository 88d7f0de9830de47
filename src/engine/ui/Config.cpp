/*
 * Reads and writes the default font in the current ToolkitState, keeping no copy here.
 */
#include "engine/ui/Config.h"

#include "engine/ui/ToolkitState.h"

namespace engine::ui {

const std::string& Config::defaultFont() { return ToolkitState::current().defaultFont; }

void Config::setDefaultFont(std::string font) { ToolkitState::current().defaultFont = std::move(font); }

}  // namespace engine::ui
