/*
 * Finds a font among the built-in resources in two steps: a font file gives a Font that carries
 * that entry, otherwise a .font.json description gives one with a family name and an empty file().
 */
#include "engine/assets/Font.h"

#include "engine/assets/Resources.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<Font> Font::loadResource(const std::string& path) {
  if (auto file = Resources::findWithExtension(path, {".ttf", ".otf", ".ttc"}))
    return std::make_shared<Font>(path, path, *file);
  auto file = Resources::findWithExtension(path, {".font.json"});
  if (!file) return nullptr;
  auto bytes = Resources::readBytes(*file);
  if (!bytes) return nullptr;
  auto doc = parseJsonObject(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!doc) {
    logError("resource " + *file + " is not a font description (a JSON object): " + doc.error());
    return nullptr;
  }
  std::string family = path;
  // A missing or non-string family is no error; the path then stands in as the family name.
  if (auto it = doc->find("family"); it != doc->end() && it->is_string()) family = it->get<std::string>();
  return std::make_shared<Font>(path, family);
}

}  // namespace engine
