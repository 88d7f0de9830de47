#pragma once
// The index of a bundle archive (docs/bundle-archives.md): the bundle's name and, per asset,
// its name, its kind, the zip entry that holds it and that entry's size. It is the first
// entry of the archive, "bundle-index.json".
//
// parse() never trusts the text: every field is checked (kinds known, names bounded and
// unique, entry names safe and canonical, sizes within the limits) and the first problem is
// reported; it never throws. Fuzz targets call it directly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

enum class BundleAssetKind { Texture, Text, Template, Shader, Audio, Video };

// "texture", "text", "template", "shader", "audio", "video".
const char* bundleAssetKindName(BundleAssetKind kind);
std::optional<BundleAssetKind> parseBundleAssetKind(std::string_view name);

struct BundleIndexEntry {
  std::string name;   // what callers load it by
  BundleAssetKind kind = BundleAssetKind::Text;
  std::string entry;  // the zip entry holding its bytes
  std::uint64_t size = 0;
};

struct BundleIndex {
  static constexpr std::string_view EntryName = "bundle-index.json";
  static constexpr std::string_view Format = "bundle-archive";
  static constexpr int Version = 1;
  // Limits on what an archive may claim; larger claims are damage, not content.
  static constexpr std::uint64_t MaxIndexBytes = 4u << 20;
  static constexpr std::size_t MaxAssets = 65536;
  static constexpr std::size_t MaxNameBytes = 1024;
  static constexpr std::uint64_t MaxAssetBytes = 256u << 20;

  std::string bundleName;
  std::vector<BundleIndexEntry> assets;  // in archive order: the first is the main asset

  // The index in `text`, or the reason it is not valid.
  static Result<BundleIndex> parse(std::string_view text);
  // The JSON text parse() reads back.
  std::string write() const;
};

}  // namespace engine
