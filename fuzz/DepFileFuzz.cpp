// The dependency file "dep.all" from the cache or the package, in either form: a reader or
// no dependency file, never an exception; the maps agree with each other; Analyze links
// every record to what the lookups give; written back in either form, it reads the same.

#include <span>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "shell/assetbundles/AssetBundleDataReader.h"
#include "shell/assetbundles/AssetBundleDataWriter.h"
#include "support/FuzzSupport.h"

namespace {

using namespace Quenrix::ABSystem;

bool sameRecord(const AssetBundleData& a, const AssetBundleData& b) {
  return a.fullName == b.fullName && a.shortName == b.shortName && a.hash == b.hash && a.debugName == b.debugName &&
         a.compositeType == b.compositeType && a.dependencies == b.dependencies;
}

void checkReadsTheSame(const AssetBundleDataReader& reader, std::span<const std::uint8_t> written) {
  auto [again, status] = AssetBundleDataReader::Parse(written);
  FUZZ_CHECK(again && status);
  FUZZ_CHECK(again->infoMap.size() == reader.infoMap.size());
  for (const auto& [full, record] : reader.infoMap) {
    auto other = again->GetAssetBundleInfo(full);
    FUZZ_CHECK(other && sameRecord(*record, *other));
  }
  for (const auto& [shortName, full] : again->shortName2FullName) FUZZ_CHECK(again->infoMap.count(full) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietEngine();
  const std::span<const std::uint8_t> bytes(data, size);
  auto [reader, status] = AssetBundleDataReader::Parse(bytes);
  const bool looksLikeOne = size > 4 && data[0] == 'A' && data[1] == 'B' && data[2] == 'D';
  FUZZ_CHECK((reader != nullptr) == looksLikeOne);
  if (!reader) {
    FUZZ_CHECK(!status && !status.error().empty());
    return 0;
  }

  for (const auto& [full, record] : reader->infoMap) {
    FUZZ_CHECK(record && record->fullName == full);
    FUZZ_CHECK(reader->GetAssetBundleInfo(full) == record);
  }
  for (const auto& [shortName, full] : reader->shortName2FullName) {
    FUZZ_CHECK(reader->infoMap.count(full) == 1);
    FUZZ_CHECK(reader->GetFullName(shortName) == full);
    FUZZ_CHECK(reader->GetAssetBundleInfoByShortName(shortName) == reader->GetAssetBundleInfo(full));
  }

  reader->Analyze();
  for (const auto& [full, record] : reader->infoMap) {
    FUZZ_CHECK(record->isAnalyzed);
    FUZZ_CHECK(record->dependList.size() == record->dependencies.size());
    for (std::size_t i = 0; i < record->dependencies.size(); ++i)
      FUZZ_CHECK(record->dependList[i].lock() == reader->GetAssetBundleInfo(record->dependencies[i]));
  }

  std::vector<AssetBundleData> records;
  for (const auto& [full, record] : reader->infoMap) records.push_back(*record);
  checkReadsTheSame(*reader, AssetBundleDataWriter::WriteBinary(records));
  std::string text;
  try {
    text = AssetBundleDataWriter::WriteText(records);
  } catch (const engine::ArgumentError&) {
    return 0;  // a line break or an empty debug name: the text form cannot carry it
  }
  checkReadsTheSame(*reader, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  return 0;
}
