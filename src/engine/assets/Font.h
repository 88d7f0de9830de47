#pragma once
// A font of the built-in resources: its name and the file it came from ("<path>.ttf", ".otf",
// ".ttc", or a "<path>.font.json" entry that stands for a font not shipped with the package:
// {"family": "..."}). The renderer draws with a shipped file; texts in a font that is only a
// family name are drawn with the renderer's fallback faces.

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine {

class Font : public Object {
  ENGINE_TYPE_NAME("Font")

 public:
  Font(std::string name, std::string family, std::string file = {})
      : Object(std::move(name)), family_(std::move(family)), file_(std::move(file)) {}

  // The font at a built-in resource path without extension; null when missing.
  static std::shared_ptr<Font> loadResource(const std::string& path);

  const std::string& family() const { return family_; }
  const std::string& file() const { return file_; }  // the resource entry, empty for made-up fonts

 private:
  std::string family_;
  std::string file_;
};

}  // namespace engine
