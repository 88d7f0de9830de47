// A bundle archive from the cache, the package or a download, and its index on its own: the
// index parses or says why, and written back it reads the same; the archive loads or says
// why, and every asset it lists loads or fails alone.

#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/assets/BundleArchive.h"
#include "engine/assets/BundleIndex.h"
#include "engine/media/MediaBundleKinds.h"
#include "support/FuzzSupport.h"

namespace {

void checkIndex(std::string_view text) {
  using engine::BundleIndex;
  auto index = BundleIndex::parse(text);
  FUZZ_CHECK(index.ok() == index.error().empty());
  if (!index) return;
  FUZZ_CHECK(!index->bundleName.empty() && index->bundleName.size() <= BundleIndex::MaxNameBytes);
  FUZZ_CHECK(index->assets.size() <= BundleIndex::MaxAssets);
  std::unordered_set<std::string> names, entries;
  for (const auto& a : index->assets) {
    FUZZ_CHECK(names.insert(a.name).second && entries.insert(a.entry).second);
    FUZZ_CHECK(a.size <= BundleIndex::MaxAssetBytes && a.entry != BundleIndex::EntryName);
  }
  const std::string written = index->write();
  auto again = BundleIndex::parse(written);
  FUZZ_CHECK(again.ok() && again->bundleName == index->bundleName && again->assets.size() == index->assets.size());
  for (std::size_t i = 0; i < index->assets.size(); ++i) {
    const auto& a = index->assets[i];
    const auto& b = again->assets[i];
    FUZZ_CHECK(a.name == b.name && a.kind == b.kind && a.entry == b.entry && a.size == b.size);
  }
  FUZZ_CHECK(again->write() == written);
}

void checkArchive(const std::uint8_t* data, std::size_t size) {
  using engine::BundleArchive;
  auto result = BundleArchive::loadFromMemory(std::vector<std::uint8_t>(data, data + size), "fuzz.ab");
  FUZZ_CHECK((result.archive != nullptr) == (result.status == BundleArchive::LoadStatus::Loaded));
  FUZZ_CHECK(result.archive ? result.error.empty() : !result.error.empty());
  if (!result.archive) return;
  auto& archive = *result.archive;
  FUZZ_CHECK(archive.isLoaded());
  for (const auto& name : archive.getAllAssetNames()) {
    FUZZ_CHECK(archive.contains(name) && archive.assetKind(name).has_value());
    auto first = archive.loadAsset(name);
    if (first) FUZZ_CHECK(archive.loadAsset(name) == first);  // the same live object
  }
  FUZZ_CHECK(!archive.loadAsset("not/in/the/archive"));
  archive.unload(false);
  FUZZ_CHECK(!archive.isLoaded() && archive.getAllAssetNames().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietEngine();
  static std::once_flag media;
  std::call_once(media, [] { engine::installMediaBundleKinds(); });
  checkIndex(fuzz::asText(data, size));
  checkArchive(data, size);
  return 0;
}
