#pragma once
// How a bundle was exported by the content build; the values combine as bit flags. Only the
// exact value Root changes behaviour: such a bundle's archive is unloaded right after its
// main object has been taken.

#include <cstdint>
#include <string>

namespace Quenrix::ABSystem {

enum class AssetBundleExportType : std::int32_t {
  Asset = 1,
  Root = 2,
  RootAsset = 3,
  Standalone = 4,
};

// "Asset", "Root", "RootAsset", "Standalone", or the number for any other value.
inline std::string AssetBundleExportTypeName(AssetBundleExportType type) {
  switch (type) {
    case AssetBundleExportType::Asset: return "Asset";
    case AssetBundleExportType::Root: return "Root";
    case AssetBundleExportType::RootAsset: return "RootAsset";
    case AssetBundleExportType::Standalone: return "Standalone";
  }
  return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace Quenrix::ABSystem
