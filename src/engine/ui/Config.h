#pragma once
// Settings of the UI toolkit for the current engine.

#include <string>

namespace engine::ui {

class Config {
 public:
  // The font of text fields without a font of their own.
  static const std::string& defaultFont();
  static void setDefaultFont(std::string font);
};

}  // namespace engine::ui
