#pragma once
// Writes the dependency file "dep.all" in either form (docs/dependency-file.md), for the
// content tool, tests and benchmarks. What it writes, the readers read back unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/assetbundles/AssetBundleData.h"

namespace Quenrix::ABSystem {

class AssetBundleDataWriter {
 public:
  // The text form. ArgumentError for a record the form cannot carry: a line break in a
  // field, or an empty debug name (it would end the list).
  static std::string WriteText(const std::vector<AssetBundleData>& records);
  // The binary form: full names and dependency names go to the string table, in order of
  // first use.
  static std::vector<std::uint8_t> WriteBinary(const std::vector<AssetBundleData>& records);
};

}  // namespace Quenrix::ABSystem
