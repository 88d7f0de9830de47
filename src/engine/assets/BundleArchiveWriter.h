#pragma once
// Builds bundle archives (docs/bundle-archives.md) for the content tool and for tests: the
// index first (stored), then each asset (deflated, text and images alike), with fixed time
// stamps so that the same assets always give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/BundleIndex.h"

namespace engine {

class BundleArchiveWriter {
 public:
  explicit BundleArchiveWriter(std::string bundleName);

  // Adds an asset; ArgumentError for a bad or repeated name or an asset over the size limit.
  void add(std::string name, BundleAssetKind kind, std::vector<std::uint8_t> bytes);
  void add(std::string name, BundleAssetKind kind, const std::string& bytes) {
    add(std::move(name), kind, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }

  const BundleIndex& index() const { return index_; }
  // The archive's bytes; IOError when the zip library fails.
  std::vector<std::uint8_t> build() const;

 private:
  BundleIndex index_;
  std::vector<std::vector<std::uint8_t>> contents_;
};

}  // namespace engine
