/*
 * Serves the entries under Folder from the current engine's ArchiveReader. Asset loaders usually
 * call findWithExtension() to settle the file name and then readBytes() with that result. Nothing
 * is cached here, so each call asks the archive again.
 */
#include "engine/assets/Resources.h"

#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/ArchiveReader.h"

namespace engine {

ArchiveReader* Resources::package() {
  auto* engine = Engine::tryCurrent();
  return engine ? engine->service<ArchiveReader>() : nullptr;
}

std::optional<std::vector<std::uint8_t>> Resources::readBytes(std::string_view file) {
  auto* archive = package();
  // An empty name would leave just the folder prefix as the entry.
  if (!archive || file.empty()) return std::nullopt;
  std::string entry(Folder);
  entry += file;
  auto result = archive->read(entry);
  if (result.ok()) return std::move(result.data);
  // Only a real read error is logged; other failures stay quiet because callers probe for files
  // that may not exist.
  if (result.status == ArchiveReader::ReadStatus::ReadError) logError("resource unreadable: " + result.error);
  return std::nullopt;
}

bool Resources::exists(std::string_view file) {
  auto* archive = package();
  if (!archive || file.empty()) return false;
  std::string entry(Folder);
  entry += file;
  return archive->exists(entry);
}

// Order decides: "ui/a" with {".ttf", ".otf"} gives "ui/a.ttf" even if both exist. The result
// lacks the folder prefix, which readBytes() adds itself.
std::optional<std::string> Resources::findWithExtension(const std::string& path,
                                                        std::initializer_list<std::string_view> extensions) {
  for (auto ext : extensions) {
    std::string file = path + std::string(ext);
    if (exists(file)) return file;
  }
  return std::nullopt;
}

std::shared_ptr<Texture> Resources::loadTexture(const std::string& path) { return Texture::loadResource(path); }

std::shared_ptr<TextAsset> Resources::loadText(const std::string& path) { return TextAsset::loadResource(path); }

}  // namespace engine
