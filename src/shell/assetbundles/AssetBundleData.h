#pragma once
// One record of the dependency file "dep.all": a bundle's file name, short name, content
// hash, export type and the bundles it needs. Plain record, all fields public.
//
// Text the file leaves out (a record cut off at the end of the file) is stored empty;
// an empty name is never a key of the reader's maps that a lookup could mean.

#include <memory>
#include <string>
#include <vector>

#include "shell/assetbundles/AssetBundleExportType.h"

namespace Quenrix::ABSystem {

struct AssetBundleData {
  std::string shortName;   // second lookup key
  std::string fullName;    // the bundle's file name; first lookup key
  std::string hash;        // as the content build wrote it; carried, not checked
  std::string debugName;   // readable name of the content, for logs and download events
  AssetBundleExportType compositeType = AssetBundleExportType::Asset;
  std::vector<std::string> dependencies;  // full names, in file order
  bool isAnalyzed = false;
  // The records of `dependencies`, same order; filled by Analyze (empty slots for names the
  // file does not hold). Weak, so records that depend on each other free each other.
  std::vector<std::weak_ptr<AssetBundleData>> dependList;
};

}  // namespace Quenrix::ABSystem
