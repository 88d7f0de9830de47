#pragma once
// Fonts known to the UI toolkit of the current engine, by the name text fields use.

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Font.h"

namespace engine::ui {

class FontRegistry {
 public:
  // Registers (or replaces) a font under `name`; a null font is refused (logged).
  static void registerFont(const std::string& name, std::shared_ptr<engine::Font> font);
  static std::shared_ptr<engine::Font> lookup(const std::string& name);  // null when unknown
  static bool has(const std::string& name);
  static void unregisterFont(const std::string& name);
  static std::vector<std::string> names();
};

}  // namespace engine::ui
