// The dependency file for scripts: its records, the export types, and the reader's lookups
// (the reader is reached through AssetBundleManager.Instance.depInfoReader).

#include <memory>
#include <string>
#include <vector>

#include "engine/lua/Publish.h"
#include "shell/assetbundles/AssetBundleData.h"
#include "shell/assetbundles/AssetBundleDataBinaryReader.h"
#include "shell/assetbundles/AssetBundleDataReader.h"

namespace Quenrix::ABSystem {

// Registers the dependency file's types under their script names. Fields and lookups are bound by
// member pointer, so scripts work on the C++ objects themselves; dependList is the exception,
// being rebuilt by a function whenever it is read.
void publishAssetBundleData(engine::lua::Publisher& lua) {
  using engine::lua::select;

  // Static storage keeps the table in place after this call returns, whether or not the publisher
  // holds on to it. RootAsset is 3, the bits of Asset (1) and Root (2) together, so a comparison
  // with exactly Root does not match it.
  static constexpr engine::EnumValue<AssetBundleExportType> exportTypes[] = {
      {"Asset", AssetBundleExportType::Asset, "an asset bundle"},
      {"Root", AssetBundleExportType::Root, "a root bundle: the archive goes once its main object is taken"},
      {"RootAsset", AssetBundleExportType::RootAsset, "a root and asset bundle; kept like an asset bundle"},
      {"Standalone", AssetBundleExportType::Standalone, "a standalone bundle"},
  };
  lua.publishEnum<AssetBundleExportType>("Quenrix.ABSystem.AssetBundleExportType", exportTypes,
                                         "How the content build exported a bundle (bit flags); only exactly Root changes behaviour.");

  lua.publish<AssetBundleData>("Quenrix.ABSystem.AssetBundleData", "One record of the dependency file: a bundle and the bundles it needs.")
      .constructor<>("An empty record.")
      .field("shortName", &AssetBundleData::shortName, "Short name; the second lookup key.")
      .field("fullName", &AssetBundleData::fullName, "The bundle's file name; the first lookup key.")
      .field("hash", &AssetBundleData::hash, "Content hash as the content build wrote it; not checked.")
      .field("debugName", &AssetBundleData::debugName, "Readable name of the content, for logs and download events.")
      .field("compositeType", &AssetBundleData::compositeType, "The export type.")
      .field("dependencies", &AssetBundleData::dependencies, "Full names of the bundles this one needs, in file order.")
      .field("isAnalyzed", &AssetBundleData::isAnalyzed, "Set once Analyze has linked this record.")
      .property("dependList",
                [](const AssetBundleData& d) {
                  // The record links its dependencies weakly, so scripts get a fresh list of
                  // owning pointers; changing that list leaves the record's own links as they
                  // were.
                  std::vector<std::shared_ptr<AssetBundleData>> out;
                  out.reserve(d.dependList.size());
                  // A link that locks to null is still pushed, which keeps position i here matched
                  // with position i of dependencies: for a, b, c with no record of b the list is
                  // a, nil, c. Skipping it would shift c onto b's place.
                  for (const auto& w : d.dependList) out.push_back(w.lock());
                  return out;
                },
                "The records of dependencies, same order (nil for a name the file lacks); filled by Analyze.");

  // Analyze has two overloads, so select names the signature meant by either pointer; the bare
  // member name would be ambiguous.
  lua.publish<AssetBundleDataReader>("Quenrix.ABSystem.AssetBundleDataReader", "The dependency data: records by full name and by short name.")
      .method("GetAssetBundleInfo", &AssetBundleDataReader::GetAssetBundleInfo, "The record of a full name, or nil.",
              {"fullName"})
      .method("GetFullName", &AssetBundleDataReader::GetFullName, "The full name recorded for a short name, or nil.",
              {"shortName"})
      .method("GetAssetBundleInfoByShortName", &AssetBundleDataReader::GetAssetBundleInfoByShortName,
              "The record of a short name, or nil.", {"shortName"})
      .method("Analyze", select<void()>(&AssetBundleDataReader::Analyze),
              "Links every record to the records of its dependencies (dependList).")
      .method("Analyze", select<void(AssetBundleData&)>(&AssetBundleDataReader::Analyze),
              "Links one record, and the records it reaches, to their dependencies.", {"record"});

  // Adds no members of its own: the lookups come through the base entry, whose type is published
  // just above.
  lua.publish<AssetBundleDataBinaryReader>("Quenrix.ABSystem.AssetBundleDataBinaryReader",
                                           "The dependency data read from the file's binary form; the same lookups.")
      .base<AssetBundleDataReader>();
}

}  // namespace Quenrix::ABSystem
