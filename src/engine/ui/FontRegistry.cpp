/*
 * Reads and writes the name-to-font map of the current ToolkitState; the class keeps no state of
 * its own, so the calls see whichever state is current at that moment.
 */
#include "engine/ui/FontRegistry.h"

#include "engine/core/Log.h"
#include "engine/ui/ToolkitState.h"

namespace engine::ui {

void FontRegistry::registerFont(const std::string& name, std::shared_ptr<engine::Font> font) {
  if (!font || name.empty()) {
    logError("UI fonts: cannot register " + (name.empty() ? std::string("a font without a name") : "\"" + name + "\"") +
             (font ? "" : ", no font given"));
    return;
  }
  ToolkitState::current().fonts[name] = std::move(font);
}

std::shared_ptr<engine::Font> FontRegistry::lookup(const std::string& name) {
  auto& fonts = ToolkitState::current().fonts;
  auto it = fonts.find(name);
  return it == fonts.end() ? nullptr : it->second;
}

// registerFont stores no null font, so a null from lookup means that the name is not there.
bool FontRegistry::has(const std::string& name) { return lookup(name) != nullptr; }

void FontRegistry::unregisterFont(const std::string& name) { ToolkitState::current().fonts.erase(name); }

std::vector<std::string> FontRegistry::names() {
  std::vector<std::string> out;
  for (auto& [name, font] : ToolkitState::current().fonts) out.push_back(name);
  return out;
}

}  // namespace engine::ui
