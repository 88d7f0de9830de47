#pragma once
// The dependency file "dep.all" in its binary form: "ABDB", a string table and records that
// refer to it (docs/dependency-file.md). Shares the maps and lookups of its base.

#include "shell/assetbundles/AssetBundleDataReader.h"

namespace Quenrix::ABSystem {

class AssetBundleDataBinaryReader : public AssetBundleDataReader {
 public:
  void Read(std::istream& fs) override;
  void ReadBytes(std::span<const std::uint8_t> bytes) override;
};

}  // namespace Quenrix::ABSystem
