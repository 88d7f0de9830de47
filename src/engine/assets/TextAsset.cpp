/*
 * Finds a resource by trying extensions in order and wraps its bytes, unchanged, in an asset named
 * by the requested path.
 */
#include "engine/assets/TextAsset.h"

#include "engine/assets/Resources.h"

namespace engine {

std::shared_ptr<TextAsset> TextAsset::loadResource(const std::string& path) {
  auto file = Resources::findWithExtension(path, {".txt", ".json", ".bytes", ".xml", ""});
  if (!file) return nullptr;
  auto bytes = Resources::readBytes(*file);
  // A file that was found but cannot be read gives null too, like a missing one.
  if (!bytes) return nullptr;
  return std::make_shared<TextAsset>(path, std::move(*bytes));
}

}  // namespace engine
