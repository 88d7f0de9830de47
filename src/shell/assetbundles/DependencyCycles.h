#pragma once
// The dependency cycles of the dependency data: groups of bundles that need each other,
// directly or through others, and bundles that need themselves. Bundles of one cycle load
// without waiting for one another (MobileAssetBundleLoader); the reader finds them once for
// its records (AssetBundleDataReader::Cycles).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/assetbundles/AssetBundleData.h"

namespace Quenrix::ABSystem {

class DependencyCycles {
 public:
  DependencyCycles() = default;
  // The cycles of `records` (full name -> record) along their `dependencies`; a name the
  // records do not hold leads nowhere.
  explicit DependencyCycles(const std::unordered_map<std::string, std::shared_ptr<AssetBundleData>>& records);

  // Each cycle's full names, sorted.
  const std::vector<std::vector<std::string>>& cycles() const { return cycles_; }
  // The index in cycles() of the cycle that holds `fullName`, or nothing.
  std::optional<std::size_t> CycleOf(const std::string& fullName) const;
  bool InSameCycle(const std::string& a, const std::string& b) const;

 private:
  std::vector<std::vector<std::string>> cycles_;
  std::unordered_map<std::string, std::size_t> cycleOf_;  // full name -> cycle, for names in a cycle
};

}  // namespace Quenrix::ABSystem
