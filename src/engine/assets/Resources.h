#pragma once
// The built-in resources: the entries under "resources/" of the package that is installed as
// the current engine's ArchiveReader service. Paths are '/'-separated and relative to that
// folder, usually without extension. Lookups never throw: a missing entry, a missing package
// or a refused name gives null (an entry that exists but cannot be decoded is also logged).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ArchiveReader;
class Texture;
class TextAsset;

class Resources {
 public:
  static constexpr std::string_view Folder = "resources/";

  // Any asset type with a static loadResource(path): Texture, TextAsset, VideoClip, AudioClip, ...
  template <class T>
  static std::shared_ptr<T> load(const std::string& path) {
    return T::loadResource(path);
  }

  static std::shared_ptr<Texture> loadTexture(const std::string& path);
  static std::shared_ptr<TextAsset> loadText(const std::string& path);

  // Raw bytes of the entry "resources/" + file (file with its extension); nothing when missing.
  static std::optional<std::vector<std::uint8_t>> readBytes(std::string_view file);
  static bool exists(std::string_view file);
  // The first of path + extension that exists, or nothing.
  static std::optional<std::string> findWithExtension(const std::string& path,
                                                      std::initializer_list<std::string_view> extensions);

  // Assets are shared-owned and freed with their last owner; kept for callers that release
  // explicitly (the boot scene's first frame).
  static void unloadUnusedAssets() {}

  // The package of the current engine, or null.
  static ArchiveReader* package();
};

}  // namespace engine
