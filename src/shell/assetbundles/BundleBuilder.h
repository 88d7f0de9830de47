#pragma once
// The content build of asset bundles (docs/bundle-archives.md, "Building bundles"): from a
// description of bundles (asset path, files, dependencies, export type) it writes one
// archive per bundle, named by the bundle-name rule (SHA-1 of the lower-cased asset path
// plus ".ab"), and the dependency file "dep.all" in the text or the binary form.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assetbundles/AssetBundleData.h"

namespace Quenrix::ABSystem {

class BundleBuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class BundleBuilder {
 public:
  struct Result {
    std::vector<AssetBundleData> records;            // in description order, as "dep.all" holds them
    std::vector<std::filesystem::path> archives;     // the archives written
    std::filesystem::path dependencyFile;
  };

  // The bundle file name of an asset path: 40 lower-case hex digits and ".ab".
  static std::string BundleFileName(std::string_view assetPath);

  // Builds from the description file; its files are read relative to its folder.
  static Result Build(const std::filesystem::path& description, const std::filesystem::path& outDir, bool binary);
  // Builds from description text; `baseDir` is where its files are read from.
  static Result Build(std::string_view descriptionText, const std::filesystem::path& baseDir,
                      const std::filesystem::path& outDir, bool binary);
};

}  // namespace Quenrix::ABSystem
