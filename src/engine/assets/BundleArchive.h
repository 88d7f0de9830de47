#pragma once
// A loaded bundle archive (docs/bundle-archives.md): a zip whose first entry is the index of
// its assets. It lists its asset names, loads an asset by name (and type), and is unloaded
// either keeping the objects loaded from it or destroying them.
//
// An archive is opened from a file, from an entry of another archive ("ARCHIVE!ENTRY" or
// "jar:file://ARCHIVE!/ENTRY", a bundle inside the package) or from bytes in memory. The
// index is never trusted: names, kinds, entry names and sizes are checked against the zip
// before the archive counts as loaded, and every asset's bytes are checked again when it is
// loaded; a damaged archive is a load failure with the reason in the log.
//
// Like the engine it stands in for, one engine holds at most one loaded archive of a given
// bundle name: a second load of an archive that is already loaded is refused until the first
// is unloaded. Main thread only, except the opening step of loadFromFileAsync.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/BundleIndex.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine {

class BundleEntrySource;
class BundleLoadOperation;

class BundleArchive : public Object {
  ENGINE_TYPE_NAME("BundleArchive")

 public:
  // Largest archive read whole into memory (a bundle inside the package, a downloaded body).
  static constexpr std::uint64_t MaxArchiveBytes = 1ull << 30;

  enum class LoadStatus { Loaded, Invalid, AlreadyLoaded };
  struct LoadResult {
    std::shared_ptr<BundleArchive> archive;  // null unless Loaded
    LoadStatus status = LoadStatus::Invalid;
    std::string error;                       // why, when not Loaded
  };

  // Synchronous loads. `path` is a file, "ARCHIVE!ENTRY" or "jar:file://ARCHIVE!/ENTRY".
  static LoadResult loadFromFile(const std::string& path);
  static LoadResult loadFromMemory(std::vector<std::uint8_t> bytes, const std::string& source);
  // Opens the archive on a worker of the job service; the operation is done on the main
  // thread, in a later frame, once the archive has been checked and registered.
  static std::shared_ptr<BundleLoadOperation> loadFromFileAsync(const std::string& path);

  // The bundle name from the index (also the object's name) and where it was read from.
  const std::string& bundleName() const { return index_.bundleName; }
  const std::string& source() const { return source_; }
  bool isLoaded() const { return loaded_; }

  // Asset names in archive order; the first one is the bundle's main asset. Empty once unloaded.
  std::vector<std::string> getAllAssetNames() const;
  bool contains(const std::string& name) const;
  std::optional<BundleAssetKind> assetKind(const std::string& name) const;

  // The asset as the object of its kind, or null (logged) when the name is unknown, the
  // archive is unloaded or the asset is damaged. The same live object is returned for the
  // same name.
  std::shared_ptr<Object> loadAsset(const std::string& name);
  // The asset as `typeName` ("Texture", "Sprite", "TextAsset", "TemplateAsset", "Shader",
  // "AudioClip", "VideoClip", or "Object" for any): null when it is of another kind.
  // A texture also loads as a Sprite covering the whole picture.
  std::shared_ptr<Object> loadAsset(const std::string& name, std::string_view typeName);
  template <class T>
  std::shared_ptr<T> loadAsset(const std::string& name) {
    return std::dynamic_pointer_cast<T>(loadAsset(name, T::TypeName));
  }

  // Frees the archive; with `unloadAllLoadedObjects` the objects loaded from it are
  // destroyed too, otherwise they stay usable. Idempotent.
  void unload(bool unloadAllLoadedObjects);

  // The archives loaded in the current engine.
  static std::vector<std::shared_ptr<BundleArchive>> getAllLoaded();

  ~BundleArchive() override;

 private:
  struct Tag {};

 public:
  BundleArchive(Tag, BundleIndex index, std::shared_ptr<BundleEntrySource> entries, std::string source);

 private:
  friend class BundleLoadOperation;
  friend struct BundleArchiveLoading;

  const BundleIndexEntry* findEntry(const std::string& name) const;
  std::shared_ptr<Object> decode(const BundleIndexEntry& entry);

  BundleIndex index_;
  std::unordered_map<std::string, std::size_t> byName_;  // asset name -> position in index_.assets
  std::shared_ptr<BundleEntrySource> entries_;
  std::string source_;
  bool loaded_ = true;
  bool registered_ = false;
  // Objects handed out, by asset name; "Sprite" views of textures under name + "\n#sprite".
  std::unordered_map<std::string, std::weak_ptr<Object>> loadedObjects_;
};

// The asynchronous load of a bundle archive from a file.
class BundleLoadOperation : public AsyncOperation {
  ENGINE_TYPE_NAME("BundleLoadOperation")

 public:
  explicit BundleLoadOperation(std::string path) : AsyncOperation(path), path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  // Once done: the archive, or null with the status and reason.
  const std::shared_ptr<BundleArchive>& archive() const { return result_.archive; }
  BundleArchive::LoadStatus status() const { return result_.status; }
  const std::string& error() const { return result_.error; }

 private:
  friend class BundleArchive;
  void finish(BundleArchive::LoadResult result) {
    result_ = std::move(result);
    markDone();
  }

  std::string path_;
  BundleArchive::LoadResult result_;
};

}  // namespace engine
